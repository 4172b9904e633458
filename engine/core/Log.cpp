/*
 * Sends each log line to standard error, an optional file and the registered sinks, in that order.
 * The three level functions all pass through Write, which reads one shared State. While a Batch
 * lives on the calling thread, the text for standard error collects in a thread-local string
 * instead, and the outermost Batch writes it out.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace engine::Log {
namespace {

struct State {
    std::map<int, Sink> sinks;
    int nextId = 1;
    bool toStderr = true;
    std::unique_ptr<std::ofstream> file;
};

// A thread's batches hold only that thread's lines.
thread_local int batches = 0;     // Batch objects alive on this thread
thread_local std::string batched; // standard error's lines they hold

State& state() {
    static State s;
    return s;
}

void Write(Level level, std::string_view line) {
    State& s = state();
    const char* prefix = level == Level::Debug ? "" : (level == Level::Warning ? "warning: " : "error: ");
    if (s.toStderr && batches > 0) {
        batched.append(prefix).append(line).push_back('\n');
    } else if (s.toStderr) {
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    }
    if (s.file) *s.file << prefix << line << '\n';
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

} // namespace

void Debug(std::string_view line) { Write(Level::Debug, line); }
void Warning(std::string_view line) { Write(Level::Warning, line); }
void Error(std::string_view line) { Write(Level::Error, line); }

int AddSink(Sink sink) {
    State& s = state();
    // Ids count up and are not reused, so an old id cannot remove a newer sink.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveSink(int id) { state().sinks.erase(id); }
void SetStderr(bool on) { state().toStderr = on; }

Batch::Batch() { ++batches; }

Batch::~Batch() {
    // Batches nest: only the destructor that brings the count to 0 writes.
    if (--batches > 0 || batched.empty()) return;
    std::fwrite(batched.data(), 1, batched.size(), stderr);
    batched.clear();
}

bool SetFile(const std::string& path) {
    auto f = std::make_unique<std::ofstream>(path, std::ios::app);
    // A failed open returns before the swap, so the earlier file stays in use.
    if (!*f) return false;
    state().file = std::move(f);
    return true;
}

} // namespace engine::Log
