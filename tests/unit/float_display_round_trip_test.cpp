// Every float the game can hold survives its own display: loaded into the editor and applied untouched,
// it goes back as the float nearest to the text the editor showed (a NaN or an infinity bit for bit), and
// Apply never refuses it.
//
// One box of each way of showing a float field: a plain text box (Boost), a box rounded to 4 decimals
// (General Power), and the three tyre boxes (width in mm, profile in per cent, rim diameter in inches).
// The value each must write is worked out here from the box's text alone: a text box's float is strtof of
// the text (the separator made '.'); a tyre box's text is read as a double by strtod, turned into the
// game's unit in double (/ 1000, / 100, * 12.7 / 1000) and rounded to a float. The rim width, which an
// Apply recomputes from the width box, must be (width - 15) / 1000 the same way.
//
// The test command checks a fixed sample of bit patterns (the edges and a few thousand spread over all
// 2^32); MORVAINE_ALL_FLOATS=1 walks every pattern (scripts/campaign --all-floats). Both print how many
// patterns show another text after one Apply: a display keeps 7 significant digits, so a float that needs
// more comes back as a neighbour, which then shows a text of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cardata/editor_texts.h"
#include "cardata/transfer.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::FakeGame;
using testing::ScriptedDialogs;

constexpr std::int16_t kCar = kCarXFG;

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
float floatOf(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

double widthBack(double mm) { return mm / 1000.0; }
double profileBack(double percent) { return percent / 100.0; }
double rimBack(double inches) { return inches * 12.7 / 1000.0; }

struct DisplayKind {
    const char* name;
    int field;
    bool tyreBox;                // Data_WHL(index) rather than Data_txt(index)
    int index;
    double (*back)(double);      // tyre boxes: the text's number to the game's unit
};
constexpr DisplayKind kKinds[] = {
    {"Boost, a text box", 4, false, 4, nullptr},
    {"General Power, 4 decimals", 5, false, 5, nullptr},
    {"Wheelsize R, mm", 17, true, 3, widthBack},
    {"TireProfile R, per cent", 18, true, 4, profileBack},
    {"RimDiameter R, inches", 19, true, 5, rimBack},
};
constexpr std::size_t kKindCount = std::size(kKinds);
using testing::kRimWidthR;

std::string boxText(EditorTexts& view, const DisplayKind& kind) {
    return kind.tyreBox ? view.tyreText(kind.index) : view.fieldText(kind.index);
}

// The text as the C library reads it: the user's separator made '.', all of it consumed.
std::optional<std::string> plainNumber(const std::string& text, char separator) {
    if (text.empty()) return std::nullopt;
    std::string plain = text;
    for (char& c : plain) {
        if (c == separator) c = '.';
        else if (c == '.' || c == ',') return std::nullopt;
    }
    return plain;
}

std::optional<double> readDouble(const std::string& plain) {
    char* end = nullptr;
    const double v = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size()) return std::nullopt;
    return v;
}

std::optional<float> readFloat(const std::string& plain) {
    char* end = nullptr;
    const float v = std::strtof(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size()) return std::nullopt;
    return v;
}

std::string hex(std::uint32_t bits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(bits));
    return buf;
}

struct KindResult {
    std::optional<std::string> failure;
    bool textChanged = false;
};

// The float field `kind` shows `bits` (the other fields hold the factory car); one load, one Apply of the
// untouched boxes, and what every kind in `kinds` showed, wrote and shows after the reload.
std::vector<KindResult> roundTrip(std::uint32_t bits, const std::vector<const DisplayKind*>& kinds, char separator) {
    std::vector<KindResult> results(kinds.size());
    auto failAll = [&](const std::string& why) {
        for (KindResult& r : results) r.failure = why;
        return results;
    };

    FakeGame game;
    testing::putFactoryCar(game, kCar);
    game.loadCar("XFG");
    for (const DisplayKind* kind : kinds) game.putFloat(testing::fieldAddress(kCar, kind->field), floatOf(bits));
    ScriptedDialogs dialogs;
    EditorTexts view;
    EditorState s(game, dialogs, NumberFormat{separator});
    TABLESinit(s);
    s.car.CARindex = kCar;
    dataLOAD(s, view);
    if (!dialogs.messages.empty()) return failAll("the load shows \"" + dialogs.messages[0].text + "\"");

    std::vector<std::string> shown;
    for (const DisplayKind* kind : kinds) shown.push_back(boxText(view, *kind));
    game.writes.clear();

    Apply_btn_Click(s, view);

    auto shownList = [&] {
        std::string list;
        for (std::size_t k = 0; k < kinds.size(); ++k) list += (k ? ", \"" : "\"") + shown[k] + "\"";
        return list;
    };
    if (!dialogs.messages.empty())
        return failAll("Apply of " + shownList() + " refused with \"" + dialogs.messages[0].text + "\"");
    if (game.writes.empty()) return failAll("Apply of " + shownList() + " wrote nothing");

    auto writtenAt = [&](int field) -> std::optional<std::uint32_t> {
        const std::uint32_t address = testing::fieldAddress(kCar, field);
        std::optional<std::uint32_t> found;
        for (const auto& w : game.writes) {
            if (w.address != address) continue;
            if (found || w.bytes.size() != 4) return std::nullopt;
            std::uint32_t b = 0;
            for (int i = 0; i < 4; ++i) b |= static_cast<std::uint32_t>(w.bytes[static_cast<std::size_t>(i)]) << (8 * i);
            found = b;
        }
        return found;
    };

    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const DisplayKind& kind = *kinds[k];
        const std::string& text = shown[k];
        KindResult& result = results[k];
        result.textChanged = boxText(view, kind) != text;
        const std::optional<std::uint32_t> written = writtenAt(kind.field);
        if (!written) {
            result.failure = "shows \"" + text + "\"; its field was not written once in four bytes";
            continue;
        }
        std::optional<std::uint32_t> expected;
        std::optional<double> width;  // the width box's number, for the rim width
        if (text == "NaN" || text == "Inf" || text == "-Inf") {
            if (std::isfinite(floatOf(bits))) {
                result.failure = "a finite value shows \"" + text + "\"";
                continue;
            }
            expected = bits;
        } else if (const std::optional<std::string> plain = plainNumber(text, separator)) {
            if (!kind.back) {
                const std::optional<float> f = readFloat(*plain);
                if (f && std::isfinite(*f)) expected = bitsOf(*f);
            } else if (const std::optional<double> d = readDouble(*plain)) {
                const float f = static_cast<float>(kind.back(*d));
                if (std::isfinite(f)) expected = bitsOf(f);
                if (kind.field == 17) width = *d;
            }
        }
        if (!expected) {
            result.failure = "shows \"" + text + "\", which is no number a float holds";
            continue;
        }
        if (*written != *expected) {
            result.failure = "shows \"" + text + "\" and wrote " + hex(*written) + ", the text's float is " + hex(*expected);
            continue;
        }
        if (width) {
            const float rimWidth = static_cast<float>((*width - 15.0) / 1000.0);
            const std::optional<std::uint32_t> rim = writtenAt(kRimWidthR);
            if (!rim || *rim != bitsOf(rimWidth))
                result.failure = "width \"" + text + "\" and the rim width written as " + (rim ? hex(*rim) : "nothing") +
                                 ", not " + hex(bitsOf(rimWidth));
        }
    }
    return results;
}

// The figures of a run, per display kind.
struct Tally {
    std::uint64_t patterns = 0;
    std::uint64_t changed[kKindCount] = {};
    std::uint64_t failed[kKindCount] = {};
    std::vector<std::string> examples[kKindCount];

    void add(std::size_t kind, std::uint32_t bits, char separator, const KindResult& r) {
        if (r.textChanged) ++changed[kind];
        if (!r.failure) return;
        ++failed[kind];
        if (examples[kind].size() < 6)
            examples[kind].push_back(hex(bits) + " ('" + separator + "'): " + *r.failure);
    }
    void merge(const Tally& other) {
        patterns += other.patterns;
        for (std::size_t k = 0; k < kKindCount; ++k) {
            changed[k] += other.changed[k];
            failed[k] += other.failed[k];
            for (const std::string& e : other.examples[k])
                if (examples[k].size() < 6) examples[k].push_back(e);
        }
    }
};

// One pattern in all five kinds at once; when anything fails, each kind alone, so that a refusal is
// charged to the box that caused it.
void checkPattern(std::uint32_t bits, char separator, Tally& tally) {
    std::vector<const DisplayKind*> all;
    for (const DisplayKind& kind : kKinds) all.push_back(&kind);
    std::vector<KindResult> results = roundTrip(bits, all, separator);
    const bool anyFailed = std::any_of(results.begin(), results.end(), [](const KindResult& r) { return r.failure.has_value(); });
    if (anyFailed)
        for (std::size_t k = 0; k < kKindCount; ++k) results[k] = roundTrip(bits, {&kKinds[k]}, separator)[0];
    ++tally.patterns;
    for (std::size_t k = 0; k < kKindCount; ++k) tally.add(k, bits, separator, results[k]);
}

void report(const Tally& tally, const char* what) {
    std::printf("[ figures  ] %s: %llu patterns\n", what, static_cast<unsigned long long>(tally.patterns));
    for (std::size_t k = 0; k < kKindCount; ++k)
        std::printf("[ figures  ]   %-28s another text after one Apply: %llu, failed: %llu\n", kKinds[k].name,
                    static_cast<unsigned long long>(tally.changed[k]), static_cast<unsigned long long>(tally.failed[k]));
    std::fflush(stdout);
    for (std::size_t k = 0; k < kKindCount; ++k) {
        std::string list;
        for (const std::string& e : tally.examples[k]) list += "\n    " + e;
        EXPECT_EQ(tally.failed[k], 0u) << kKinds[k].name << ", for example:" << list;
    }
}

// The patterns at the edges of what a float field can hold.
std::vector<std::uint32_t> edgePatterns() {
    std::vector<std::uint32_t> p = {
        0x00000000, 0x80000000,              // +0, -0
        0x00000001, 0x80000001, 0x00000002,  // the smallest denormals
        0x007FFFFF, 0x807FFFFF,              // the largest denormals
        0x00800000, 0x80800000, 0x00800001,  // FLT_MIN and beside it
        0x7F7FFFFF, 0xFF7FFFFF, 0x7F7FFFFE,  // FLT_MAX, -FLT_MAX and below it
        0x7F800000, 0xFF800000,              // the infinities
        0x7FC00000, 0xFFC00000, 0x7FC12345, 0x7FFFFFFF, 0xFFFFFFFF,  // quiet NaNs, with payloads
        0x7F800001, 0x7FA00000, 0x7FBFFFFF, 0xFF800001, 0xFFA5A5A5,  // signalling NaNs, with payloads
    };
    for (float f : {1.0f, 0.1f, 0.205f, 0.55f, 0.1778f, 0.185f, 0.19049999f, 0.123456f, 1.23456f, 0.00005f,
                    0.00015f, 1e-5f, 12345.678f, 16777216.0f, 16777218.0f, 1e10f, 3.4e35f, 3.4e36f, 1e37f, 1e38f,
                    3.4e38f, -0.185f, -1e30f})
        p.push_back(bitsOf(f));
    // Where a tyre box's product with 1000 or 100 leaves the float range, and the floats beside it.
    for (float factor : {1000.0f, 100.0f}) {
        float last = FLT_MAX / factor;
        while (std::isfinite(std::nextafter(last, INFINITY) * factor)) last = std::nextafter(last, INFINITY);
        while (!std::isfinite(last * factor)) last = std::nextafter(last, 0.0f);
        for (std::uint32_t b : {bitsOf(last) - 1, bitsOf(last), bitsOf(last) + 1, bitsOf(last) + 2}) {
            p.push_back(b);
            p.push_back(b | 0x80000000u);
        }
    }
    return p;
}

// A few thousand patterns spread over all 2^32: multiplying by an odd constant visits every exponent and
// both signs.
std::vector<std::uint32_t> spreadPatterns() {
    std::vector<std::uint32_t> p;
    for (std::uint32_t i = 0; i < 4096; ++i) p.push_back(i * 0x9E3779B1u + 0x01234567u);
    return p;
}

TEST(FloatDisplayRoundTrip, EdgesAndSpreadPatternsGoBackAsShown) {
    Tally tally;
    for (char separator : {'.', ','}) {
        for (std::uint32_t bits : edgePatterns()) checkPattern(bits, separator, tally);
        for (std::uint32_t bits : spreadPatterns()) checkPattern(bits, separator, tally);
    }
    report(tally, "edges and spread patterns, both separators");
}

// Every 32-bit pattern, under '.', on as many threads as the machine has; only when asked for.
TEST(FloatDisplayRoundTrip, AllPatterns) {
    const char* wanted = std::getenv("MORVAINE_ALL_FLOATS");
    if (!wanted || std::string(wanted) != "1") GTEST_SKIP() << "set MORVAINE_ALL_FLOATS=1 to walk all 2^32 patterns";

    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr std::uint64_t kAll = 1ull << 32;
    constexpr std::uint64_t kChunk = 1ull << 16;
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> done{0};
    std::mutex merging;
    Tally total;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            Tally mine;
            for (std::uint64_t start; (start = next.fetch_add(kChunk)) < kAll;) {
                for (std::uint64_t b = start; b < start + kChunk; ++b) checkPattern(static_cast<std::uint32_t>(b), '.', mine);
                const std::uint64_t finished = done.fetch_add(kChunk) + kChunk;
                if (finished % (1ull << 24) == 0) {
                    std::printf("[ progress ] %llu of 2^32 patterns\n", static_cast<unsigned long long>(finished));
                    std::fflush(stdout);
                }
            }
            const std::lock_guard<std::mutex> lock(merging);
            total.merge(mine);
        });
    }
    for (std::thread& w : workers) w.join();
    report(total, "all 2^32 patterns");
}

}  // namespace
}  // namespace morvaine
