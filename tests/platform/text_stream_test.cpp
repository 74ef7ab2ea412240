// The buffered text stream delivers a file's bytes and lines exactly as the whole-file text
// mode does, whichever byte of a CR LF pair, of the end-of-data byte or of a line falls on the
// edge of a buffer read.
#include "platform/text_stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "platform/files.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/work.h"

namespace {

using vorn::TextStream;

std::string home_path(const std::string& name) { return vorn::program_dir() + name; }

std::string all_bytes(TextStream& in) {
    std::string s;
    for (;;) {
        int ahead = in.peek();
        int c = in.get();
        EXPECT_EQ(ahead, c);
        if (c < 0) return s;
        s.push_back(static_cast<char>(c));
    }
}

std::vector<std::string> all_lines(TextStream& in) {
    std::vector<std::string> v;
    for (std::string_view l; in.line(&l);) v.emplace_back(l);
    return v;
}

// Lines as the stream gives them: split at LF, no empty last line after a final LF.
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> v;
    size_t a = 0;
    while (a < s.size()) {
        size_t nl = s.find('\n', a);
        if (nl == std::string::npos) nl = s.size();
        v.push_back(s.substr(a, nl - a));
        a = nl + 1;
    }
    return v;
}

}  // namespace

TEST(TextStream, BytesAndLinesAsTextModeAcrossBufferEdges) {
    const std::string tails[] = {
        "ab\r\ncd\r\n",   // CR LF pair on the edge
        "x\r\r\ny\rz\n",  // CR before CR: kept
        "ab\x1a" "cd\r\n",  // end-of-data byte
        "q\r\x1a\n",      // CR before the end-of-data byte: kept
        "tail\r",         // CR at the very end: kept
        "\n\n\r\n",
    };
    const size_t k = TextStream::kBuffer;
    for (const std::string& tail : tails) {
        for (size_t pad = k - 6; pad <= k + 2; ++pad) {
            std::string raw(pad, 'p');
            raw[pad / 2] = '\n';
            raw += tail;
            SCOPED_TRACE(std::to_string(pad) + " " + tail);
            std::string path = home_path("s.txt");
            ASSERT_TRUE(vorn::write_file_atomic(path, raw));
            std::string want = vorn::text_mode(raw);
            TextStream bytes;
            ASSERT_EQ(bytes.open(path), vorn::ReadResult::ok);
            EXPECT_EQ(all_bytes(bytes), want);
            TextStream lines;
            ASSERT_EQ(lines.open(path), vorn::ReadResult::ok);
            EXPECT_EQ(all_lines(lines), split_lines(want));
            EXPECT_FALSE(lines.failed());
        }
    }
}

TEST(TextStream, LinesLongerThanTheBufferComeWhole) {
    std::string longer(3 * TextStream::kBuffer + 17, 'L');
    std::string raw = "a\r\n" + longer + "\r\nb";
    std::string path = home_path("long.txt");
    ASSERT_TRUE(vorn::write_file_atomic(path, raw));
    TextStream in;
    ASSERT_EQ(in.open(path), vorn::ReadResult::ok);
    EXPECT_EQ(all_lines(in), (std::vector<std::string>{"a", longer, "b"}));
}

// The buffer grows in place while a line is half taken; every byte must keep its position, so
// the lines carry a pattern, and a second file read by the same stream starts clean.
TEST(TextStream, GrowingBufferKeepsEveryByte) {
    auto pattern = [](size_t n, int seed) {
        std::string s(n, ' ');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
        return s;
    };
    const std::vector<std::string> first = {pattern(TextStream::kBuffer - 5, 1),
                                            pattern(9 * TextStream::kBuffer + 3, 2), "x",
                                            pattern(40 * TextStream::kBuffer + 11, 3)};
    std::string raw;
    for (const std::string& l : first) raw += l + "\r\n";
    const std::string one = home_path("grow1.txt"), two = home_path("grow2.txt");
    ASSERT_TRUE(vorn::write_file_atomic(one, raw));
    ASSERT_TRUE(vorn::write_file_atomic(two, "p\r\nq"));
    TextStream in;
    ASSERT_EQ(in.open(one), vorn::ReadResult::ok);
    EXPECT_EQ(all_lines(in), first);
    ASSERT_EQ(in.open(two), vorn::ReadResult::ok);
    EXPECT_EQ(all_lines(in), (std::vector<std::string>{"p", "q"}));
}

TEST(TextStream, BytesInMemoryAreReadAsTheyStand) {
    TextStream in(std::string_view("a\r\nb\x1a"));
    EXPECT_EQ(all_lines(in), (std::vector<std::string>{"a\r", "b\x1a"}));
    TextStream none;
    EXPECT_EQ(none.get(), -1);
    std::string_view l;
    EXPECT_FALSE(none.line(&l));
}

TEST(TextStream, OpenFailures) {
    TextStream in;
    EXPECT_EQ(in.open(home_path("missing.txt")), vorn::ReadResult::missing);
    EXPECT_EQ(in.open(vorn::program_dir()), vorn::ReadResult::not_regular);  // a folder
    ASSERT_TRUE(vorn::write_file_atomic(home_path("big.txt"), std::string(100, 'x')));
    EXPECT_EQ(in.open(home_path("big.txt"), 99), vorn::ReadResult::too_large);
    EXPECT_EQ(in.open(home_path("big.txt"), 100), vorn::ReadResult::ok);
    EXPECT_EQ(all_bytes(in), std::string(100, 'x'));
}

// A file read is one piece of long work: its progress reaches the sink, and once a stop is
// asked the stream delivers nothing more and reads as failed, so every reader on it ends.
TEST(TextStream, ReportsProgressAndEndsAtAStop) {
    struct Sink : vorn::WorkSink {
        std::string what;
        int64_t total = -1, last = -1;
        int ends = 0;
        void work_begin(const std::string& w, int64_t t) override { what = w, total = t; }
        void work_progress(int64_t d, int64_t) override { last = d; }
        void work_end() override { ++ends; }
    } sink;
    const std::string path = home_path("long.txt");
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(vorn::write_file_atomic(path, bytes));
    vorn::WorkSink* old = vorn::set_work_sink(&sink);
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        sink = Sink();
        auto stream = std::make_unique<TextStream>();
        TextStream& in = *stream;
        ASSERT_EQ(in.open(path), vorn::ReadResult::ok);
        EXPECT_EQ(sink.what, vorn::own_format(vorn::Own::reading, "long.txt"));  // in the interface's language
        EXPECT_EQ(sink.total, static_cast<int64_t>(bytes.size()));
        std::string_view l;
        int lines = 0;
        while (in.line(&l)) {
            if (++lines == 10 && stop) vorn::request_stop(SIGINT);
        }
        // A whole read ends its work with the data. A stopped one keeps it until the stream
        // goes: the operator's Cancel ends with the work, and the reader's message that comes
        // after the data must still see the stop.
        EXPECT_EQ(sink.ends, stop ? 0 : 1);
        EXPECT_EQ(vorn::stop_requested(), stop);
        vorn::clear_stop();
        EXPECT_EQ(in.failed(), stop);
        if (stop) {
            EXPECT_LT(lines, 200000);  // ended within a buffer of the stop
        } else {
            EXPECT_EQ(lines, 200000);
        }
        stream.reset();
        EXPECT_EQ(sink.ends, 1);
    }
    vorn::set_work_sink(old);
}
