// The hand-over to an instance started as administrator: its file, the reader's refusals, which paths it
// takes, and the texts coming back after the new instance's first load, only for the same car in the same
// game process.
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

TEST(Handover, TakesOnlyItsOwnFilesRightInTheTemporaryFolder) {
    const struct {
        const char* path;
        const char* folder;
        bool accepted;
    } cases[] = {
        {"/tmp/user/morvaine-handover-1a2b.txt", "/tmp/user/", true},
        {"/tmp/user/morvaine-handover-0.txt", "/tmp/user", true},
        {"/TMP/User/morvaine-handover-ffffffffffffffffffffffffffffffff.txt", "/tmp/user/", true},
        {"/tmp/user/morvaine-handover-fffffffffffffffffffffffffffffffff.txt", "/tmp/user/", false},
        {"/tmp/user/morvaine-handover-.txt", "/tmp/user/", false},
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
    const std::optional<Handover> read = readHandover(handoverText(*handed));
    ASSERT_TRUE(read);

    game.refusal = OpenRefusal::None;
    ScriptedDialogs newDialogs;
    EditorState newState{game, newDialogs, NumberFormat{}};
    TABLESinit(newState);
    testing::RecordingView newView;
    ASSERT_TRUE(GetLFSstatus(newState, newView, newView));
    ASSERT_FALSE(newView.applyEnabled);

    EXPECT_TRUE(putBackHandover(*read, newState, newView, newView));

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

        EXPECT_EQ(putBackHandover(*handed, newState, newView, newView), c.putBack);
        EXPECT_EQ(newView.fieldText(13), c.putBack ? "1.13" : loadedGear);
        EXPECT_EQ(newView.applyEnabled, c.putBack);
        EXPECT_EQ(newView.presetComment(), c.putBack ? "wet setup" : "");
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
        {"held open for as long again", false, true, 30000, HandoverFate::NotTaken, false},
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
