// Reading and saving real text files of this machine changes nothing but the line
// ends: a missing final newline is added, and CR LF comes back as LF unless every
// line ended in CR LF.
#include <algorithm>
#include <filesystem>
#include <random>

#include "ground/status.h"
#include "ground/message.h"
#include "display/window.h"
#include "commands/files/file_commands.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_test_support.h"
#include "services/files/file_write.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"

namespace fs = std::filesystem;

namespace {

// The bytes a read and save of `bytes` must give, by the reading rules: a file whose
// every ended line ends in exactly CR LF keeps CR LF, any other comes back with LF.
std::string normalised(const std::string& bytes) {
    std::string out, line;
    size_t end = std::min(bytes.find('\x1a'), bytes.size());
    bool crlf = false;
    for (size_t i = 0; i < end; i++) {
        if (bytes[i] != '\n') continue;
        crlf = i >= 1 && bytes[i - 1] == '\r' && !(i >= 2 && bytes[i - 2] == '\r');
        if (!crlf) break;
    }
    const char* line_end = crlf ? "\r\n" : "\n";
    for (size_t i = 0; i < end; i++) {
        if (bytes[i] != '\n') {
            line += bytes[i];
            continue;
        }
        while (!line.empty() && line.back() == '\r') line.pop_back();
        out += line + line_end;
        line.clear();
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out += line + line_end;
    return out;
}

// Up to `count` regular files under root, spread over the sorted listing.
std::vector<fs::path> sample(const fs::path& root, size_t count) {
    std::vector<fs::path> all;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return all;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && it->file_size(ec) < 2'000'000)
            all.push_back(it->path());
        if (all.size() > 20000) break;
    }
    std::sort(all.begin(), all.end());
    std::vector<fs::path> picked;
    for (size_t i = 0; i < all.size() && picked.size() < count; i += std::max<size_t>(1, all.size() / count))
        picked.push_back(all[i]);
    return picked;
}

class RoundTripTest : public EditorFixture {
protected:
    ScratchDir dir;
    std::vector<fs::path> files() {
        auto a = sample("/usr/include", 40), b = sample("/usr/share/doc", 40);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(RoundTripTest, ReadAndSaveWithoutAnEditKeepsTheBytes) {
    auto list = files();
    if (list.empty()) GTEST_SKIP() << "no /usr/include or /usr/share/doc here";
    int n = 0;
    for (const fs::path& original : list) {
        SCOPED_TRACE(original.string());
        std::string copy = dir / ("copy" + std::to_string(n++));
        std::string bytes = read_file(original);
        if (bytes.find_first_of(std::string("\0\x1a", 2)) != std::string::npos) continue;  // not text
        write_file(copy, bytes);
        ASSERT_EQ(read_file_into_buffer(copy), TRUE);
        text_state.current_buffer->flags |= BF_CHANGED;
        ASSERT_EQ(cmd_save_file(FALSE, 1), TRUE) << message_state.lastmesg;
        EXPECT_EQ(read_file(copy), normalised(bytes));
    }
}

TEST_F(RoundTripTest, EditingOneLineChangesOnlyThatLine) {
    auto list = files();
    if (list.empty()) GTEST_SKIP() << "no /usr/include or /usr/share/doc here";
    int done = 0;
    for (const fs::path& original : list) {
        std::string bytes = normalised(read_file(original));
        if (std::count(bytes.begin(), bytes.end(), '\n') < 3 || done >= 10) continue;
        SCOPED_TRACE(original.string());
        std::string copy = dir / "edited";
        write_file(copy, bytes);
        ASSERT_EQ(read_file_into_buffer(copy), TRUE);
        Window* w = window_state.current_window;
        w->dot_line = text_state.current_buffer->header_line->next->next;
        w->dot_offset = 0;
        ASSERT_EQ(insert_string("EDIT"), TRUE);
        ASSERT_EQ(cmd_save_file(FALSE, 1), TRUE) << message_state.lastmesg;
        size_t second = bytes.find('\n') + 1;
        EXPECT_EQ(read_file(copy), bytes.substr(0, second) + "EDIT" + bytes.substr(second));
        done++;
    }
}

TEST_F(RoundTripTest, LinesOfSeveralMegabytesReadAndSaveUnchanged) {
    std::string bytes = "short\n" + std::string(6'000'000, 'L') + "\n" + std::string(3'000'000, '\0') + "\nend\n";
    write_file(dir / "huge", bytes);
    ASSERT_EQ(read_file_into_buffer(dir / "huge"), TRUE);
    EXPECT_EQ(message_state.lastmesg, "[Read 4 lines]");
    text_state.current_buffer->flags |= BF_CHANGED;
    ASSERT_EQ(cmd_save_file(FALSE, 1), TRUE);
    EXPECT_EQ(read_file(dir / "huge"), bytes);
}

// Random bytes rich in CR, LF, NUL and control-Z, in files whose sizes straddle the
// reader's block and line-buffer sizes, read and saved, plain and enciphered.
TEST_F(RoundTripTest, RandomBytesReadAndSaveByTheRules) {
    std::mt19937 rng(20261222);
    const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\n', '\n', '\0', '\xff', '~', '\x1a'};
    const size_t sizes[] = {0, 1, 2, 127, 128, 129, 1000, 131071, 131072, 131073, 262145, 300000};
    int n = 0;
    for (size_t size : sizes) {
        for (int variant = 0; variant < 4; variant++) {
            std::string bytes;
            bool with_eof_mark = variant == 3;
            for (size_t i = 0; i < size; i++) {
                int pick = std::uniform_int_distribution<int>(0, with_eof_mark ? 10 : 9)(rng);
                // Long lines in some files, many short ones in others.
                if (variant == 1 && pick >= 4 && pick <= 6) pick = 0;
                bytes += alphabet[pick];
            }
            // A CR LF pair split by a block boundary.
            if (size > 131073 && variant == 2) bytes.replace(131071, 2, "\r\n");
            SCOPED_TRACE("size " + std::to_string(size) + " variant " + std::to_string(variant));
            std::string name = dir / ("random" + std::to_string(n++));
            write_file(name, bytes);
            bool crypt = variant == 2;
            Buffer* b = text_state.current_buffer;
            b->modes &= ~MD_CRYPT;
            int status = read_file_into_buffer(name);
            ASSERT_EQ(status, TRUE) << message_state.lastmesg;
            std::string expected = normalised(bytes);
            ASSERT_EQ(buffer_text(b), expected);
            if (crypt) {
                b->modes |= MD_CRYPT;
                b->key = encipher_key("round trip");
            }
            ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, name, "w"), TRUE) << message_state.lastmesg;
            if (!crypt) {
                EXPECT_EQ(read_file(name), expected);
                continue;
            }
            EXPECT_EQ(read_file(name).size(), expected.size());
            ASSERT_EQ(read_file_into_buffer(name), TRUE) << message_state.lastmesg;
            EXPECT_EQ(buffer_text(b), expected);
        }
    }
    text_state.current_buffer->modes &= ~MD_CRYPT;
}

}  // namespace
