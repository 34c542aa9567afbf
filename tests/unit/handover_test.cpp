// The hand-over to an instance started as administrator: its file, the reader's refusals, which paths it
// takes, and the texts coming back after the new instance's first load, only for the same car in the same
// game process.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/handover.h"
#include "app/restart_elevated.h"
#include "app/status_poll.h"
#include "car_transfer_fixture.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::factoryLike;
using testing::putCar;
using testing::ScriptedDialogs;

FilePath pathOf(std::string_view text) { return FilePath(text.begin(), text.end()); }

Handover sample() {
    Handover h;
    h.carCode = "XRG";
    h.game = {4242, 1000};
    h.page = 2;
    h.fields = {"1998", "0.5", "0.86", "0.55", "0.3", "7500", "0.2", "942", "7", "1.17", "0.458", "0.18", "0.175"};
    h.lists = {"V", "6", "On", "Road super", "Rear", "5"};
    h.tyres = {"195", "55", "15", "205", "60", "16"};
    h.comment = "for the club race";
    return h;
}

TEST(Handover, FileAsWritten) {
    Handover h = sample();
    h.fields[1] = "a\\b";
    h.comment = "two\nlines\r";

    EXPECT_EQ(handoverText(h),
              "Morvaine hand-over 1\n"
              "car XRG\n"
              "game 4242 1000\n"
              "page 2\n"
              "text 2 1998\ntext 4 a\\\\b\ntext 5 0.86\ntext 6 0.55\ntext 7 0.3\ntext 8 7500\ntext 9 0.2\n"
              "text 11 942\ntext 13 7\ntext 14 1.17\ntext 15 0.458\ntext 20 0.18\ntext 24 0.175\n"
              "list 0 V\nlist 1 6\nlist 2 On\nlist 3 Road super\nlist 4 Rear\nlist 5 5\n"
              "tyre 0 195\ntyre 1 55\ntyre 2 15\ntyre 3 205\ntyre 4 60\ntyre 5 16\n"
              "comment two\\nlines\\r\n");
}

TEST(Handover, ReadsBackWhatWasWritten) {
    for (Handover h : {sample(), Handover{}}) {
        if (h.carCode.empty()) {
            // Empty texts, a page of none, texts with spaces, escapes and bytes beyond ASCII.
            h.carCode = std::string("XF\0", 3);
            h.game = {1, 0};
            h.fields[0] = " 1998 ";
            h.lists[3] = "not an item";
            h.tyres[5] = "\\n";
            h.comment = "caf\xe9\n\\";
        }
        const std::optional<Handover> read = readHandover(handoverText(h));
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, h);
    }
}

std::string replaced(std::string text, std::string_view what, std::string_view with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return text.replace(at, what.size(), with);
}

TEST(Handover, RefusesWhatIsNoCompleteHandover) {
    const std::string good = handoverText(sample());
    ASSERT_TRUE(readHandover(good));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another header", replaced(good, "hand-over 1", "hand-over 2")},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a line missing", replaced(good, "tyre 4 60\n", "")},
        {"a line twice", replaced(good, "tyre 4 60\n", "tyre 4 60\ntyre 4 60\n")},
        {"an unknown line", replaced(good, "page 2\n", "page 2\nrun calc.exe\n")},
        {"a box that is no text box", replaced(good, "text 2 ", "text 3 ")},
        {"a list beyond the six", replaced(good, "list 5 ", "list 6 ")},
        {"a tyre beyond the six", replaced(good, "tyre 5 ", "tyre 6 ")},
        {"a negative list", replaced(good, "list 5 ", "list -1 ")},
        {"a negative list after a whole file", good + "list -1 0.9999\n"},
        {"a negative tyre", replaced(good, "tyre 5 ", "tyre -2000000000 ")},
        {"a negative box", replaced(good, "text 2 ", "text -2 ")},
        {"the lowest index there is", replaced(good, "tyre 5 ", "tyre -2147483648 ")},
        {"an index beyond int", replaced(good, "tyre 5 ", "tyre 2147483648 ")},
        {"an index with a sign", replaced(good, "tyre 5 ", "tyre +5 ")},
        {"an index with a leading zero", replaced(good, "tyre 5 ", "tyre 05 ")},
        {"a box line without its value", replaced(good, "tyre 5 16", "tyre 5")},
        {"a car code of four letters", replaced(good, "car XRG", "car XRGT")},
        {"no process", replaced(good, "game 4242 1000", "game 0 1000")},
        {"a process without its start", replaced(good, "game 4242 1000", "game 4242")},
        {"a page beyond the pages", replaced(good, "page 2", "page 5")},
        {"a page below none", replaced(good, "page 2", "page -2")},
        {"a page of minus zero", replaced(good, "page 2", "page -0")},
        {"a tyre of minus zero", replaced(good, "tyre 0 ", "tyre -0 ")},
        {"a line without its blank", replaced(good, "comment for the club race", "comment")},
        {"a broken escape", replaced(good, "comment for", "comment \\x for")},
        {"an escape cut off", replaced(good, "the club race", "the club race\\")},
        {"CR LF line ends", replaced(good, "car XRG\n", "car XRG\r\n")},
        {"a CR as it is in a text", replaced(good, "the club race", "the club\rrace")},
        {"too big", replaced(good, "for the club race", std::string(kHandoverMaxBytes, 'x'))},
    };
    for (const auto& c : cases) EXPECT_FALSE(readHandover(c.text)) << c.what;
}

// Each bound of the reader at the bound itself and one past it. A line past a bound comes on top of a
// complete file, so that nothing but that line can make the file refused; a value at a bound is marked, so
// that it is seen to land where its index says.
TEST(Handover, EachBoundTakesItsEndAndRefusesOnePast) {
    const std::string good = handoverText(sample());
    // The comment grown by x's until the whole file is `size` bytes.
    auto grown = [&good](std::size_t size) { return "for the club race" + std::string(size - good.size(), 'x'); };
    auto ofSize = [&](std::size_t size) { return replaced(good, "for the club race", grown(size)); };
    using Part = std::string (*)(const Handover&);
    const Part list0 = [](const Handover& h) { return h.lists[0]; };
    const Part list5 = [](const Handover& h) { return h.lists[5]; };
    const Part tyre0 = [](const Handover& h) { return h.tyres[0]; };
    const Part tyre5 = [](const Handover& h) { return h.tyres[5]; };
    const Part box2 = [](const Handover& h) { return h.fields[0]; };
    const Part box24 = [](const Handover& h) { return h.fields[12]; };
    const Part page = [](const Handover& h) { return std::to_string(h.page); };
    const Part comment = [](const Handover& h) { return h.comment; };
    const Part car = [](const Handover& h) { return h.carCode; };
    const struct {
        const char* what;
        std::string text;
        Part part;             // nullptr: the file is refused
        std::string expected;  // what that part of the hand-over read holds
    } cases[] = {
        {"the first list", replaced(good, "list 0 V", "list 0 edge"), list0, "edge"},
        {"a list before the first", good + "list -1 edge\n", nullptr, ""},
        {"the last list", replaced(good, "list 5 5", "list 5 edge"), list5, "edge"},
        {"a list after the last", good + "list 6 edge\n", nullptr, ""},
        {"the first tyre", replaced(good, "tyre 0 195", "tyre 0 edge"), tyre0, "edge"},
        {"a tyre before the first", good + "tyre -1 edge\n", nullptr, ""},
        {"the last tyre", replaced(good, "tyre 5 16", "tyre 5 edge"), tyre5, "edge"},
        {"a tyre after the last", good + "tyre 6 edge\n", nullptr, ""},
        {"the lowest text box, 2", replaced(good, "text 2 1998", "text 2 edge"), box2, "edge"},
        {"a field below it, 1", good + "text 1 edge\n", nullptr, ""},
        {"a field between text boxes, 3", good + "text 3 edge\n", nullptr, ""},
        {"the highest text box, 24", replaced(good, "text 24 0.175", "text 24 edge"), box24, "edge"},
        {"a field past the last, 25", good + "text 25 edge\n", nullptr, ""},
        {"the page of none, -1", replaced(good, "page 2", "page -1"), page, "-1"},
        {"a page below none, -2", replaced(good, "page 2", "page -2"), nullptr, ""},
        {"the last page that can be in view, 4", replaced(good, "page 2", "page 4"), page, "4"},
        {"the page never shown, 5", replaced(good, "page 2", "page 5"), nullptr, ""},
        {"a file of exactly the bound", ofSize(kHandoverMaxBytes), comment, grown(kHandoverMaxBytes)},
        {"a file one byte over the bound", ofSize(kHandoverMaxBytes + 1), nullptr, ""},
        {"a car code of three bytes", replaced(good, "car XRG", "car XRT"), car, "XRT"},
        {"a car code of two bytes", replaced(good, "car XRG", "car XR"), nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Handover> read;
        EXPECT_NO_THROW(read = readHandover(c.text));
        ASSERT_EQ(read.has_value(), c.part != nullptr);
        if (c.part) {
            EXPECT_EQ(c.part(*read), c.expected);
        }
    }
    EXPECT_EQ(ofSize(kHandoverMaxBytes).size(), 8192u);
}

TEST(Handover, TakesOnlyItsOwnFilesRightInTheTemporaryFolder) {
    const struct {
        const char* path;
        const char* folder;
        bool accepted;
    } cases[] = {
        {"/tmp/user/morvaine-handover-1a2b.txt", "/tmp/user/", true},
        // The name's digits: one, none, 32 and 33.
        {"/tmp/user/morvaine-handover-0.txt", "/tmp/user", true},
        {"/tmp/user/morvaine-handover-.txt", "/tmp/user/", false},
        {"/TMP/User/morvaine-handover-ffffffffffffffffffffffffffffffff.txt", "/tmp/user/", true},
        {"/tmp/user/morvaine-handover-fffffffffffffffffffffffffffffffff.txt", "/tmp/user/", false},
        // Another folder whose path is as long as the temporary folder's, at either end of it.
        {"/tmp/usex/morvaine-handover-1.txt", "/tmp/user/", false},
        {"/var/user/morvaine-handover-1.txt", "/tmp/user", false},
        {"/tmp/user/morvaine-handover-1A2B.txt", "/tmp/user/", false},
        {"/tmp/user/morvaine-handover-1a2g.txt", "/tmp/user/", false},
        {"/tmp/user/morvaine-handover-1a2b.exe", "/tmp/user/", false},
        {"/tmp/user/morvaine-handover-1a2b.txt.lnk", "/tmp/user/", false},
        {"/tmp/user/Morvaine-handover-1a2b.txt", "/tmp/user/", false},
        {"/tmp/user/preset.txt", "/tmp/user/", false},
        {"/tmp/user/sub/morvaine-handover-1.txt", "/tmp/user/", false},
        {"/tmp/user/../morvaine-handover-1.txt", "/tmp/user/", false},
        {"/tmp/username/morvaine-handover-1.txt", "/tmp/user/", false},
        {"/tmp/morvaine-handover-1.txt", "/tmp/user/", false},
        {"/downloads/morvaine-handover-1.txt", "/tmp/user/", false},
        {"morvaine-handover-1.txt", "/tmp/user/", false},
        {"/tmp/user/morvaine-handover-1.txt", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handoverPathAccepted(pathOf(c.path), pathOf(c.folder)), c.accepted) << c.path << " in " << c.folder;
    EXPECT_EQ(handoverFileName(0x1a2b), pathOf("morvaine-handover-1a2b.txt"));
}

// The hand-over file as the new instance sees it: `read` gives its bytes; `take` deletes it, unless the old
// instance has withdrawn it first (or another file stands under its name, which the take refuses alike).
// `atTake` sees the window at the moment of the take.
struct FakeHandedOverFile : HandedOverFile {
    std::optional<std::string> content;
    bool withdrawn = false;
    int reads = 0;
    int takes = 0;
    std::function<void()> atTake;
    std::optional<std::string> read() override {
        ++reads;
        return content;
    }
    bool take() override {
        ++takes;
        if (atTake) atTake();
        if (withdrawn || !content) return false;
        content.reset();
        return true;
    }
    bool taken() const { return takes > 0 && !content && !withdrawn; }
};

// The first instance as the user left it: the XR GT loaded from process 4242, every kind of box typed into,
// the Wheels page chosen. The game was then restarted as administrator.
class HandoverRoundTrip : public CarTransferTest {
protected:
    HandoverRoundTrip() {
        for (std::int16_t car : {kCarXRG, kCarXRT}) putCar(game, car, factoryLike(car));
        game.loadCar("XRG");
        GetLFSstatus(state, view, view);
        for (int field : kHandedFieldBoxes) view.setFieldText(field, "1." + std::to_string(field));
        view.setListText(0, "flat");
        view.setListText(4, "typed, no item");
        for (int k = 0; k < kTyreBoxCount; ++k) view.setTyreText(k, std::to_string(170 + k));
        view.setPresetComment("wet setup");
        view.markPage(2);
        game.refusal = OpenRefusal::AccessDenied;
        game.pid = 5151;
        game.started = 2000;
        GetLFSstatus(state, view, view);
    }
};

TEST_F(HandoverRoundTrip, EveryTextAndThePageComeBackAfterTheFirstLoad) {
    const std::optional<Handover> handed = collectHandover(state, view, view, {5151, 2000});
    ASSERT_TRUE(handed);
    FakeHandedOverFile file;
    file.content = handoverText(*handed);
    const std::optional<Handover> read = readHandedOver(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *handed);

    game.refusal = OpenRefusal::None;
    ScriptedDialogs newDialogs;
    EditorState newState{game, newDialogs, NumberFormat{}};
    TABLESinit(newState);
    testing::RecordingView newView;
    ASSERT_TRUE(GetLFSstatus(newState, newView, newView));
    ASSERT_FALSE(newView.applyEnabled);
    EXPECT_EQ(file.takes, 0) << "the file is taken before the texts stand in the window";

    EXPECT_EQ(putBackHandover(*read, file, newState, newView, newView), HandoverArrival::PutBack);
    EXPECT_TRUE(file.taken());

    for (int field : kHandedFieldBoxes) EXPECT_EQ(newView.fieldText(field), "1." + std::to_string(field)) << field;
    EXPECT_EQ(newView.listText(0), "flat");
    EXPECT_EQ(newView.lists[0], 1);
    EXPECT_EQ(newView.listText(4), "typed, no item");
    EXPECT_EQ(newView.lists[4], -1);
    for (int k : {1, 2, 3, 5}) EXPECT_EQ(newView.listText(k), view.listText(k)) << k;
    for (int k = 0; k < kTyreBoxCount; ++k) EXPECT_EQ(newView.tyreText(k), std::to_string(170 + k)) << k;
    EXPECT_EQ(newView.presetComment(), "wet setup");
    EXPECT_EQ(newView.markedPage(), 2);
    EXPECT_TRUE(newView.pageVisible[2]);
    EXPECT_TRUE(newView.applyEnabled);
    EXPECT_TRUE(game.writes.empty());
}

TEST_F(HandoverRoundTrip, OnlyForTheSameCarInTheSameProcess) {
    const std::optional<Handover> handed = collectHandover(state, view, view, {5151, 2000});
    ASSERT_TRUE(handed);
    const struct {
        const char* what;
        const char* car;
        ProcessId pid;
        ProcessStart started;
        bool putBack;
    } cases[] = {
        {"the same car in the same process", "XRG", 5151, 2000, true},
        {"another car", "XRT", 5151, 2000, false},
        {"another process", "XRG", 6161, 2000, false},
        {"the same id started later", "XRG", 5151, 3000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game.refusal = OpenRefusal::None;
        game.loadCar(c.car);
        game.pid = c.pid;
        game.started = c.started;
        ScriptedDialogs newDialogs;
        EditorState newState{game, newDialogs, NumberFormat{}};
        TABLESinit(newState);
        testing::RecordingView newView;
        ASSERT_TRUE(GetLFSstatus(newState, newView, newView));
        const std::string loadedGear = newView.fieldText(13);
        FakeHandedOverFile file;
        file.content = handoverText(*handed);

        EXPECT_EQ(putBackHandover(*handed, file, newState, newView, newView),
                  c.putBack ? HandoverArrival::PutBack : HandoverArrival::OtherLoad);
        EXPECT_EQ(newView.fieldText(13), c.putBack ? "1.13" : loadedGear);
        EXPECT_EQ(newView.applyEnabled, c.putBack);
        EXPECT_EQ(newView.presetComment(), c.putBack ? "wet setup" : "");
        // Texts dropped leave the file for the old instance to withdraw, which then keeps them.
        EXPECT_EQ(file.takes, c.putBack ? 1 : 0);
        EXPECT_EQ(file.content.has_value(), !c.putBack);
    }
}

// The file counts as taken only once the texts stand in the boxes: at the take, every box already shows
// what was handed over. Reading it at start leaves it in place.
TEST_F(HandoverRoundTrip, TheFileIsTakenOnlyOnceTheTextsStandInTheBoxes) {
    const std::optional<Handover> handed = collectHandover(state, view, view, {5151, 2000});
    ASSERT_TRUE(handed);
    FakeHandedOverFile file;
    file.content = handoverText(*handed);
    ASSERT_TRUE(readHandedOver(file));
    EXPECT_EQ(file.reads, 1);
    EXPECT_EQ(file.takes, 0);
    EXPECT_TRUE(file.content);

    game.refusal = OpenRefusal::None;
    ScriptedDialogs newDialogs;
    EditorState newState{game, newDialogs, NumberFormat{}};
    TABLESinit(newState);
    testing::RecordingView newView;
    ASSERT_TRUE(GetLFSstatus(newState, newView, newView));
    std::vector<std::string> shownAtTake;
    file.atTake = [&] {
        for (int field : {2, 13, 24}) shownAtTake.push_back(newView.fieldText(field));
        shownAtTake.push_back(newView.listText(0));
        shownAtTake.push_back(newView.listText(4));
        shownAtTake.push_back(newView.tyreText(5));
        shownAtTake.push_back(newView.presetComment());
    };

    EXPECT_EQ(putBackHandover(*handed, file, newState, newView, newView), HandoverArrival::PutBack);

    EXPECT_EQ(file.takes, 1);
    EXPECT_EQ(shownAtTake,
              (std::vector<std::string>{"1.2", "1.13", "1.24", "flat", "typed, no item", "175", "wet setup"}));
}

// A file the old instance withdrew before the take (its wait was over) keeps the texts there: this window
// shows what the load left, box for box, the page and Apply included, so that they never stand in both.
TEST_F(HandoverRoundTrip, AFileWithdrawnBeforeTheTakeLeavesTheWindowAsTheLoadLeftIt) {
    const std::optional<Handover> handed = collectHandover(state, view, view, {5151, 2000});
    ASSERT_TRUE(handed);
    ASSERT_EQ(handed->page, 2);
    FakeHandedOverFile file;
    file.content = handoverText(*handed);
    file.withdrawn = true;

    game.refusal = OpenRefusal::None;
    ScriptedDialogs newDialogs;
    EditorState newState{game, newDialogs, NumberFormat{}};
    TABLESinit(newState);
    testing::RecordingView newView;
    ASSERT_TRUE(GetLFSstatus(newState, newView, newView));
    testing::RecordingView loaded = newView;
    // What the load showed, as the facts of the XR GT's factory values say.
    ASSERT_EQ(loaded.fieldText(2), "1998");
    ASSERT_NE(loaded.listText(0), "flat");
    ASSERT_NE(loaded.listText(4), "typed, no item");
    ASSERT_EQ(loaded.comment, "");
    ASSERT_EQ(loaded.markedPageNow, -1);
    ASSERT_TRUE(loaded.pageVisible[0]);

    EXPECT_EQ(putBackHandover(*handed, file, newState, newView, newView), HandoverArrival::Withdrawn);

    EXPECT_EQ(file.takes, 1);
    EXPECT_EQ(newView.fieldTexts, loaded.fieldTexts);
    EXPECT_EQ(newView.lists, loaded.lists);
    EXPECT_EQ(newView.listTyped, loaded.listTyped);
    EXPECT_EQ(newView.tyres, loaded.tyres);
    EXPECT_EQ(newView.comment, loaded.comment);
    EXPECT_EQ(newView.markedPageNow, -1);
    EXPECT_EQ(newView.pageVisible, loaded.pageVisible);
    EXPECT_FALSE(newView.applyEnabled);
    EXPECT_EQ(newView.calls.back(), "apply off");
    EXPECT_TRUE(game.writes.empty());
}

// What is no complete hand-over is refused at start, and the file is left as it is.
TEST(Handover, ReadingAtStartLeavesTheFile) {
    const struct {
        const char* what;
        std::optional<std::string> content;
        bool handover;
    } cases[] = {
        {"a complete hand-over", handoverText(sample()), true},
        {"a damaged one", handoverText(sample()) + "list -1 0.9999\n", false},
        {"a file that could not be read", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHandedOverFile file;
        file.content = c.content;
        const std::optional<Handover> read = readHandedOver(file);
        EXPECT_EQ(read.has_value(), c.handover);
        if (read) {
            EXPECT_EQ(read->comment, "for the club race");
        }
        EXPECT_EQ(file.takes, 0);
        EXPECT_EQ(file.content, c.content);
    }
}

TEST_F(CarTransferTest, NothingToHandOverWithoutAnEditableCar) {
    game.refusal = OpenRefusal::AccessDenied;
    game.loadCar("XRG");
    GetLFSstatus(state, view, view);
    EXPECT_FALSE(collectHandover(state, view, view, {4242, 1000}));
}

// The shell call and the temporary folder, as the restart command sees them.
struct FakeRelaunch : RelaunchPort {
    RelaunchResult answer = RelaunchResult::Started;
    std::vector<FilePath> calls;
    RelaunchResult relaunchElevated(const FilePath& handoverFile) override {
        calls.push_back(handoverFile);
        return answer;
    }
};
// The files as the two instances see them: a file stored is there until the new instance takes it (or this
// one withdraws it); `newInstanceReading` holds it open, so that it can be neither withdrawn nor taken.
struct FakeHandoverFiles : HandoverFiles {
    std::vector<std::string> stored;
    std::vector<FilePath> discarded;
    std::vector<FilePath> withdrawn;
    bool canStore = true;
    bool takenByNewInstance = false;
    bool newInstanceReading = false;
    std::optional<FilePath> store(std::string_view content) override {
        if (!canStore) return std::nullopt;
        stored.emplace_back(content);
        return pathOf("/tmp/morvaine-handover-" + std::to_string(stored.size()) + ".txt");
    }
    void discard(const FilePath& file) override { discarded.push_back(file); }
    bool taken(const FilePath&) override { return takenByNewInstance; }
    bool withdraw(const FilePath& file) override {
        if (takenByNewInstance || newInstanceReading) return false;
        withdrawn.push_back(file);
        return true;
    }
};

using Next = RestartOutcome::Next;

TEST_F(HandoverRoundTrip, RestartHandsTheTextsToTheNewInstance) {
    const struct {
        RelaunchResult answer;
        Next next;
        bool discarded;
        std::vector<std::string> messages;
    } cases[] = {
        {RelaunchResult::Started, Next::AwaitHandover, false, {}},
        {RelaunchResult::Refused, Next::Stay, true, {}},
        {RelaunchResult::Failed, Next::Stay, true, {"Morvaine could not be started as administrator."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        dialogs.messages.clear();
        view.restartOffered = true;
        state.link.restartOffered = ProcessIdentity{5151, 2000};
        FakeRelaunch relaunch;
        relaunch.answer = c.answer;
        FakeHandoverFiles files;
        const auto callsBefore = view.calls.size();

        const RestartOutcome outcome = restartAsAdministrator(state, view, view, view, files, relaunch);
        EXPECT_EQ(outcome.next, c.next);
        EXPECT_EQ(outcome.file, c.next == Next::AwaitHandover ? pathOf("/tmp/morvaine-handover-1.txt") : FilePath());

        ASSERT_EQ(files.stored.size(), 1u);
        EXPECT_EQ(readHandover(files.stored[0]), collectHandover(state, view, view, {5151, 2000}));
        EXPECT_EQ(relaunch.calls, std::vector<FilePath>{pathOf("/tmp/morvaine-handover-1.txt")});
        EXPECT_EQ(files.discarded.size(), c.discarded ? 1u : 0u);
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_EQ(view.restartOffered, c.next == Next::Stay);
        // Nothing of the editor changed.
        for (std::size_t i = callsBefore; i < view.calls.size(); ++i)
            EXPECT_EQ(view.calls[i], "withdraw restart");
        EXPECT_EQ(view.fieldText(2), "1.2");
    }
}

// Texts that cannot reach the new instance keep this one: nothing is started, and the user is told why.
TEST_F(HandoverRoundTrip, NothingIsStartedWhenTheTextsCannotBeHandedOver) {
    const struct {
        const char* what;
        std::string comment;
        bool canStore;
        bool gameThere;
        std::string message;
    } cases[] = {
        {"texts beyond the bound", std::string(9000, 'c'), true, true,
         "Nothing was restarted: the texts typed here are too long to hand over to Morvaine started as "
         "administrator. Shorten the preset comment and try again."},
        {"no file can be made", "wet setup", false, true,
         "Nothing was restarted: the texts typed here could not be kept for Morvaine started as administrator "
         "(the temporary folder cannot be written)."},
        {"the game window gone", "wet setup", true, false, "Nothing was restarted: the game is not running any more."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        view.setPresetComment(c.comment);
        game.windowPresent = c.gameThere;
        FakeRelaunch relaunch;
        FakeHandoverFiles files;
        files.canStore = c.canStore;

        EXPECT_EQ(restartAsAdministrator(state, view, view, view, files, relaunch).next, Next::Stay);

        EXPECT_TRUE(relaunch.calls.empty());
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(view.presetComment(), c.comment);
        EXPECT_EQ(view.fieldText(2), "1.2");
        game.windowPresent = true;
    }
}

// The old instance closes only once the new one has taken the file; otherwise, after the wait, it deletes the
// file itself (so that it can never be taken later) and stays.
TEST(HandoverWatch, ClosesOnlyOnceTheNewInstanceHasTakenTheTexts) {
    const FilePath file = pathOf("/tmp/morvaine-handover-1.txt");
    const struct {
        const char* what;
        bool taken;
        bool reading;
        int elapsedMs;
        HandoverFate fate;
        bool withdrawn;
    } cases[] = {
        {"taken at once", true, false, 100, HandoverFate::Taken, false},
        {"not yet taken", false, false, 100, HandoverFate::Waiting, false},
        {"still being read", false, true, 14999, HandoverFate::Waiting, false},
        {"not taken in time", false, false, 15000, HandoverFate::NotTaken, true},
        {"taken at the last moment", true, false, 15000, HandoverFate::Taken, false},
        {"held open at the time", false, true, 15000, HandoverFate::Waiting, false},
        {"held open for as long again", false, true, 30000, HandoverFate::Waiting, false},
        {"held open until just before four times the wait", false, true, 59999, HandoverFate::Waiting, false},
        {"held open for four times the wait: given up on", false, true, 60000, HandoverFate::NotTaken, false},
        {"let go of long past that", false, false, 600000, HandoverFate::NotTaken, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHandoverFiles files;
        files.takenByNewInstance = c.taken;
        files.newInstanceReading = c.reading;
        EXPECT_EQ(watchHandover(files, file, c.elapsedMs), c.fate);
        EXPECT_EQ(files.withdrawn, c.withdrawn ? std::vector<FilePath>{file} : std::vector<FilePath>{});
    }
}

// "Not taken" means this instance keeps the texts, so it is said only once this instance has deleted the
// file, while the new instance could still take it; a file that nobody can delete for four times the wait
// cannot be taken by the new instance either, and this instance then keeps its texts rather than stay
// disabled for ever.
TEST(HandoverWatch, NotTakenOnlyOnceWithdrawnUntilAFileNobodyCanDeleteIsGivenUpOn) {
    const FilePath file = pathOf("/tmp/morvaine-handover-1.txt");
    FakeHandoverFiles files;
    files.newInstanceReading = true;
    for (int elapsed : {0, 14999, 15000, 29999, 30000, 30100, 45000, 59999})
        EXPECT_EQ(watchHandover(files, file, elapsed), HandoverFate::Waiting) << elapsed;
    EXPECT_TRUE(files.withdrawn.empty());

    // The new instance lets go of the file without taking it: the next look withdraws it, and only then
    // does this instance keep its texts.
    files.newInstanceReading = false;
    EXPECT_EQ(watchHandover(files, file, 45100), HandoverFate::NotTaken);
    EXPECT_EQ(files.withdrawn, std::vector<FilePath>{file});

    FakeHandoverFiles heldForGood;
    heldForGood.newInstanceReading = true;
    EXPECT_EQ(watchHandover(heldForGood, file, 60000), HandoverFate::NotTaken);
    EXPECT_TRUE(heldForGood.withdrawn.empty());
}

TEST_F(CarTransferTest, RestartWithoutACarHandsNothingOverAndCloses) {
    game.refusal = OpenRefusal::AccessDenied;
    game.loadCar("XRG");
    GetLFSstatus(state, view, view);
    FakeRelaunch relaunch;
    FakeHandoverFiles files;

    EXPECT_EQ(restartAsAdministrator(state, view, view, view, files, relaunch).next, Next::Close);

    EXPECT_TRUE(files.stored.empty());
    EXPECT_EQ(relaunch.calls, std::vector<FilePath>{FilePath()});
}

}  // namespace
}  // namespace morvaine
