/*
 * Profiles the thread that constructs the Sampler, by stopping it from a second thread and walking
 * its stack. phase() sets the index under which samples are filed; run() suspends the target,
 * looks for the two innermost frames inside the program's image and stores one Sample. The threads
 * share the sample array and a few atomics, and the count rises only after a sample is stored.
 * report() then groups the samples by phase and turns addresses into names with the symbol table
 * of the program's own file.
 */
#include "sampler.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace morvaine::bench {

namespace {

// At no more than about one sample a millisecond this lasts some 2,000 seconds of named phases.
// Once it is full, further samples are dropped.
constexpr std::size_t kMaxSamples = 2'000'000;

// The function symbols of this program's file (its COFF symbol table), by address in the image.
class Symbols {
public:
    // Reads the file from disk because the COFF symbol table is not part of the loaded image. If a
    // size check fails or the file has no symbol table, the list stays empty and nameOf() answers
    // "?" for any address but 0.
    Symbols() {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (file.size() < sizeof(IMAGE_DOS_HEADER)) return;
        IMAGE_DOS_HEADER dos;
        std::memcpy(&dos, file.data(), sizeof dos);
        IMAGE_NT_HEADERS64 nt;
        if (static_cast<std::size_t>(dos.e_lfanew) + sizeof nt > file.size()) return;
        std::memcpy(&nt, file.data() + dos.e_lfanew, sizeof nt);
        // The section headers follow the optional header, whose length is taken from the file
        // header and not from the struct's size.
        const std::size_t sectionsAt = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                       nt.FileHeader.SizeOfOptionalHeader;
        std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
        if (sectionsAt + sections.size() * sizeof(IMAGE_SECTION_HEADER) > file.size()) return;
        std::memcpy(sections.data(), file.data() + sectionsAt, sections.size() * sizeof(IMAGE_SECTION_HEADER));
        const std::size_t symbolsAt = nt.FileHeader.PointerToSymbolTable;
        const std::size_t symbolCount = nt.FileHeader.NumberOfSymbols;
        // The string table starts right after the symbol records of 18 bytes each: 10 symbols at
        // offset 1000 put it at 1180.
        const std::size_t stringsAt = symbolsAt + symbolCount * IMAGE_SIZEOF_SYMBOL;
        if (!symbolsAt || stringsAt > file.size()) return;
        for (std::size_t i = 0; i < symbolCount; ++i) {
            IMAGE_SYMBOL symbol;
            std::memcpy(&symbol, file.data() + symbolsAt + i * IMAGE_SIZEOF_SYMBOL, IMAGE_SIZEOF_SYMBOL);
            const int section = symbol.SectionNumber;
            // Section numbers count from 1; zero and negative ones mark symbols that lie in no
            // section. This test must come first, as it guards the index used in the next.
            if (section > 0 && section <= static_cast<int>(sections.size()) &&
                (sections[static_cast<std::size_t>(section - 1)].Characteristics & IMAGE_SCN_CNT_CODE) &&
                (symbol.StorageClass == IMAGE_SYM_CLASS_EXTERNAL || symbol.StorageClass == IMAGE_SYM_CLASS_STATIC) &&
                ISFCN(symbol.Type)) {
                std::string name;
                // A name of up to 8 characters sits in the record itself, with no terminator when
                // it has exactly 8, hence strnlen. A longer one has zero in the first four bytes
                // and its string table offset in the other four.
                if (symbol.N.Name.Short) {
                    name.assign(reinterpret_cast<const char*>(symbol.N.ShortName), strnlen(reinterpret_cast<const char*>(symbol.N.ShortName), 8));
                } else if (stringsAt + symbol.N.Name.Long < file.size()) {
                    name = file.data() + stringsAt + symbol.N.Name.Long;
                }
                // The symbol's value counts from the start of its section: 0x250 in a section at
                // 0x1000 gives 0x1250, the same kind of address that run() stores.
                byAddress_.emplace_back(sections[static_cast<std::size_t>(section - 1)].VirtualAddress + symbol.Value, name);
            }
            // Auxiliary records take up slots in the same table and would be misread as symbols if
            // not skipped.
            i += symbol.NumberOfAuxSymbols;
        }
        std::sort(byAddress_.begin(), byAddress_.end());
    }

    std::string nameOf(std::uint32_t rva) const {
        if (!rva) return "(none of ours on the stack)";
        // Finds the last function starting at or before the address. With functions at 0x1000 and
        // 0x1250, 0x1300 gives the second. The "\x7f" sorts after ordinary names, so 0x1250 itself
        // also gives the second and not the first.
        auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), std::make_pair(rva, std::string("\x7f")));
        if (it == byAddress_.begin()) return "?";
        --it;
        int status = 0;
        char* demangled = abi::__cxa_demangle(it->second.c_str(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : it->second;
        std::free(demangled);
        // The order matters: the longer prefixes go before plain "morvaine::", which would
        // otherwise leave "win::" or "bench::" behind.
        for (const char* prefix : {"(anonymous namespace)::", "morvaine::win::", "morvaine::bench::", "morvaine::"}) {
            for (std::size_t at; (at = name.find(prefix)) != std::string::npos;) name.erase(at, std::strlen(prefix));
        }
        // Parameter lists make the lines long and say little here.
        if (const auto paren = name.find('('); paren != std::string::npos && paren > 0) name.erase(paren);
        if (name.empty()) name = it->second;
        return name;
    }

private:
    std::vector<std::pair<std::uint32_t, std::string>> byAddress_;
};

}  // namespace

Sampler::Sampler() {
    // Sized in full now, so that run() only assigns to elements and never makes the array grow.
    samples_.resize(kMaxSamples);
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
    imageBase_ = base;
    imageEnd_ = base + nt->OptionalHeader.SizeOfImage;
    // The walk reads the stopped thread's stack; it never leaves that stack.
    using Limits = void(WINAPI*)(PULONG_PTR, PULONG_PTR);
    // If the function is not found, both limits stay 0 and the walk ends at its first check;
    // samples then still tell system from ours, but name no function.
    if (auto limits = reinterpret_cast<Limits>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits"))))
        limits(&stackLow_, &stackHigh_);
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it, so the sampling
    // thread needs a real one. This and the fields above must be set before that thread starts, as
    // run() relies on them.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &target_,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0);
    thread_ = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
    SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
}

Sampler::~Sampler() {
    // The thread sees the flag at its next round, after it has resumed the target. It must have
    // ended before target_ is closed and the samples are freed.
    stop_ = true;
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (target_) CloseHandle(target_);
}

void Sampler::phase(const std::string& name) {
    if (name.empty()) {
        current_ = -1;
        return;
    }
    // A name used again gets its old index, so its samples add up: "a", "b", "a" gives 0, 1, 0.
    // The sampling thread reads only the index, never the names.
    auto it = std::find(phases_.begin(), phases_.end(), name);
    if (it == phases_.end()) it = phases_.insert(phases_.end(), name);
    current_ = static_cast<int>(it - phases_.begin());
}

DWORD WINAPI Sampler::threadMain(void* self) {
    static_cast<Sampler*>(self)->run();
    return 0;
}

// Nothing here allocates or takes a lock while the other thread is stopped: it could hold the very lock.
void Sampler::run() {
    auto ours = [this](DWORD64 ip) { return ip >= imageBase_ && ip < imageEnd_; };
    while (!stop_) {
        Sleep(1);
        const int phase = current_;
        if (phase < 0) continue;
        const std::size_t n = count_;
        if (n >= samples_.size()) continue;
        // On failure nothing was suspended, so the round is skipped without the ResumeThread
        // below.
        if (SuspendThread(target_) == static_cast<DWORD>(-1)) continue;
        CONTEXT context{};
        context.ContextFlags = CONTEXT_FULL;
        // Starts as system time with no function of ours, which is what remains if the thread's
        // context cannot be read.
        Sample sample{phase, true, 0, 0};
        if (GetThreadContext(target_, &context)) {
            sample.system = !ours(context.Rip);
            // Walk out until two frames of ours are found.
            for (int depth = 0; depth < 96 && context.Rip && !sample.ownCaller; ++depth) {
                // Checked again for each frame, because both ways of unwinding below move Rsp.
                if (context.Rsp < stackLow_ || context.Rsp + 64 > stackHigh_) break;
                if (ours(context.Rip)) {
                    const auto rva = static_cast<std::uint32_t>(context.Rip - imageBase_);
                    // The first hit is the leaf, the next its caller. If user32 was called by
                    // draw, and draw by main, the sample counts as system, with draw as leaf and
                    // main as caller.
                    if (!sample.ownLeaf) sample.ownLeaf = rva;
                    else sample.ownCaller = rva;
                }
                DWORD64 base = 0;
                PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &base, nullptr);
                if (!function) {
                    // A leaf function: the return address is on top of the stack.
                    if (!context.Rsp) break;
                    // On x64 a function without unwind data has not moved the stack pointer, so
                    // popping the return address is the whole unwind.
                    context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
                    context.Rsp += 8;
                    continue;
                }
                void* handlerData = nullptr;
                DWORD64 frame = 0;
                // Rewrites context in place to the caller's registers; the loop goes on from
                // there.
                RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, function, &context, &handlerData, &frame, nullptr);
            }
        }
        // Each path after a successful suspend must come through here, or the benchmark would stay
        // stopped. The breaks above leave only the walk.
        ResumeThread(target_);
        samples_[n] = sample;
        count_ = n + 1;
    }
}

void Sampler::report(int topFunctions) const {
    const Symbols symbols;
    const std::size_t n = count_;
    for (int p = 0; p < static_cast<int>(phases_.size()); ++p) {
        std::size_t total = 0, system = 0;
        std::map<std::uint32_t, std::pair<std::size_t, std::size_t>> byLeaf;  // samples, of which in the system
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> byCall;  // (leaf, caller) -> samples
        for (std::size_t i = 0; i < n; ++i) {
            const Sample& s = samples_[i];
            if (s.phase != p) continue;
            ++total;
            system += s.system;
            // Keyed by the function of ours even when the instruction was in the system, which
            // charges that time to whoever asked for it.
            auto& entry = byLeaf[s.ownLeaf];
            ++entry.first;
            entry.second += s.system;
            ++byCall[{s.ownLeaf, s.ownCaller}];
        }
        std::map<std::string, std::map<std::string, std::size_t>> callers;
        // Different addresses in one function merge here: 3 samples at 0x1260 and 2 at 0x1270
        // become 5 under one name.
        for (const auto& [call, samples] : byCall) callers[symbols.nameOf(call.first)][symbols.nameOf(call.second)] += samples;
        if (!total) continue;
        // Addresses of one function add up under its name.
        std::map<std::string, std::pair<std::size_t, std::size_t>> byName;
        for (const auto& [rva, counts] : byLeaf) {
            auto& entry = byName[symbols.nameOf(rva)];
            entry.first += counts.first;
            entry.second += counts.second;
        }
        std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> ranked(byName.begin(), byName.end());
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
        std::printf("  profile %-28s %6zu samples: system (Wine) %4.1f%%, ours %4.1f%%\n", phases_[static_cast<std::size_t>(p)].c_str(),
                    total, 100.0 * static_cast<double>(system) / static_cast<double>(total),
                    100.0 * static_cast<double>(total - system) / static_cast<double>(total));
        for (int i = 0; i < topFunctions && i < static_cast<int>(ranked.size()); ++i) {
            const auto& [name, counts] = ranked[static_cast<std::size_t>(i)];
            const auto& from = callers[name];
            // Only the most frequent caller is shown, not all of them.
            const auto top = std::max_element(from.begin(), from.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
            // Both percentages are shares of the whole phase. With 200 samples, a function with
            // 40, 30 of them in the system, prints 20.0% and 15.0%.
            std::printf("      %5.1f%% (%5.1f%% in Wine)  %s  <- %s\n",
                        100.0 * static_cast<double>(counts.first) / static_cast<double>(total),
                        100.0 * static_cast<double>(counts.second) / static_cast<double>(total), name.substr(0, 60).c_str(),
                        top == from.end() ? "" : top->first.substr(0, 50).c_str());
        }
    }
    std::fflush(stdout);
}

}  // namespace morvaine::bench
