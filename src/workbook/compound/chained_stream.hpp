#pragma once
// A stream of a compound file read in place: the runs of adjacent sectors
// its chain goes through, each a view of bytes the file already holds in
// memory, so that a stream of many megabytes is never copied to be read.
// Writers put most of a stream in sectors one after the other, so a stream
// is usually one run or a few; the reader of its records copies only a
// record that crosses from one run into the next.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace brelvo {

class ChainedStream {
public:
    struct Run {
        std::uint64_t at = 0;  ///< offset in the stream of the run's first byte
        const unsigned char* data = nullptr;
        std::size_t size = 0;
    };

    ChainedStream() = default;
    /// A stream held whole in one place (a BIFF stream without a compound
    /// file, the tests' streams); `bytes` must outlive the stream.
    explicit ChainedStream(std::span<const unsigned char> bytes) { append(bytes.data(), bytes.size()); }
    /// A stream that owns its bytes.
    explicit ChainedStream(std::vector<unsigned char> bytes) : owned_(std::move(bytes)) {
        append(owned_.data(), owned_.size());
    }
    // A copy would view the original's owned bytes; moving keeps them where they are.
    ChainedStream(const ChainedStream&) = delete;
    ChainedStream& operator=(const ChainedStream&) = delete;
    ChainedStream(ChainedStream&&) noexcept = default;
    ChainedStream& operator=(ChainedStream&&) noexcept = default;

    /// Appends `n` bytes at `data`, joined to the last run when they follow it.
    void append(const unsigned char* data, std::size_t n) {
        if (n == 0) return;
        if (!runs_.empty() && runs_.back().data + runs_.back().size == data) {
            runs_.back().size += n;
        } else {
            runs_.push_back({size_, data, n});
        }
        size_ += n;
    }
    /// Drops the bytes past `n` (n ≤ size()).
    void truncate(std::uint64_t n) {
        while (!runs_.empty() && runs_.back().at >= n) runs_.pop_back();
        if (!runs_.empty()) runs_.back().size = static_cast<std::size_t>(n - runs_.back().at);
        size_ = runs_.empty() ? 0 : n;
    }

    std::uint64_t size() const { return size_; }
    const std::vector<Run>& runs() const { return runs_; }

    /// The index of the run that holds byte `at` (at < size()).
    std::size_t run_of(std::uint64_t at) const {
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), at,
                                            [](std::uint64_t v, const Run& r) { return v < r.at; });
        return static_cast<std::size_t>(after - runs_.begin()) - 1;
    }
    /// The `n` bytes from `at` (at + n ≤ size()): in place when one run holds
    /// them all, else copied into `scratch`.
    const unsigned char* bytes(std::uint64_t at, std::size_t n, std::vector<unsigned char>& scratch) const {
        if (n == 0) return nullptr;
        const Run& run = runs_[run_of(at)];
        const auto off = static_cast<std::size_t>(at - run.at);
        if (run.size - off >= n) return run.data + off;
        scratch.resize(n);
        copy(at, n, scratch.data());
        return scratch.data();
    }
    /// Copies the `n` bytes from `at` (at + n ≤ size()) to `dst`.
    void copy(std::uint64_t at, std::size_t n, unsigned char* dst) const {
        if (n == 0) return;
        std::size_t r = run_of(at);
        auto off = static_cast<std::size_t>(at - runs_[r].at);
        for (std::size_t done = 0;;) {
            const std::size_t take = std::min(n - done, runs_[r].size - off);
            std::memcpy(dst + done, runs_[r].data + off, take);
            done += take;
            if (done == n) return;
            ++r;
            off = 0;
        }
    }

private:
    std::vector<unsigned char> owned_;
    std::vector<Run> runs_;
    std::uint64_t size_ = 0;
};

}  // namespace brelvo
