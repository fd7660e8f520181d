// Encrypted buffers: the file is enciphered, reads back with the key, and the key
// never shows on the screen, in a message or in the file.
#include <algorithm>

#include "services/core/editor_buffers.h"
#include "ground/status.h"
#include "ground/message.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_test_support.h"
#include "services/files/file_write.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

// Runs the editor with a scratch directory for the files it saves. buffer() looks up the current
// buffer on each call, so it follows a switch or a visited file.
class EncryptionTest : public EditorFixture {
protected:
    ScratchDir dir;
    Buffer* buffer() { return text_state.current_buffer; }
    bool key_on_screen(std::string_view key) {
        for (int row = 0; row < 24; row++)
            if (screen_row(row).find(key) != std::string::npos) return true;
        return false;
    }
};

// Holds printable text along with a tab, line feeds and a byte above 126, so that both kinds of
// byte meet the cipher.
const std::string PLAIN = "The quick brown fox\n\tjumps over\xe9 the lazy dog\n\n42 + 17 = 59;\n";

TEST_F(EncryptionTest, WrittenFileIsEncipheredAndReadsBackWithTheKey) {
    set_current_text(PLAIN);
    buffer()->modes |= MD_CRYPT;
    buffer()->key = encipher_key("sesame");
    buffer()->flags |= BF_CHANGED;
    ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, dir / "secret", "w"), TRUE);
    std::string disk = read_file(dir / "secret");
    ASSERT_EQ(disk.size(), PLAIN.size());
    EXPECT_NE(disk, PLAIN);
    EXPECT_EQ(disk.find("sesame"), std::string::npos);
    EXPECT_EQ(disk.find("quick"), std::string::npos);
    // Only bytes 32 to 126 are enciphered. Line feeds stay where they were, so the file still
    // splits into the same lines.
    for (size_t i = 0; i < PLAIN.size(); i++) {
        unsigned char c = static_cast<unsigned char>(PLAIN[i]);
        if (c < 32 || c > 126) {
            EXPECT_EQ(disk[i], PLAIN[i]) << i;  // same line structure
        }
    }

    Buffer* reader = find_buffer("reader", true, 0);
    // read_file_into_buffer works on the current buffer, so the switch must come first.
    switch_to_buffer(reader);
    reader->modes |= MD_CRYPT;
    reader->key = encipher_key("sesame");
    ASSERT_EQ(read_file_into_buffer(dir / "secret"), TRUE);
    EXPECT_EQ(current_text(), PLAIN);
    EXPECT_EQ(reader->key, encipher_key("sesame"));  // the stored key is unchanged

    // A wrong key is not reported: the read succeeds and gives other text. It replaces what the
    // buffer held, as the equal size shows, and each byte stays printable or not as in PLAIN.
    reader->key = encipher_key("wrong");
    ASSERT_EQ(read_file_into_buffer(dir / "secret"), TRUE);
    std::string other = current_text();
    EXPECT_NE(other, PLAIN);
    ASSERT_EQ(other.size(), PLAIN.size());
    EXPECT_TRUE(std::equal(other.begin(), other.end(), PLAIN.begin(), [](char a, char b) {
        auto printable = [](char c) { return c >= 32 && c <= 126; };
        return printable(a) == printable(b);
    }));
}

// The cipher is kept for old files, not for secrecy; the help file says so, and
// this is why: a key one letter away from the right one reads the whole text.
TEST_F(EncryptionTest, KeyOneLetterAwayReadsTheWholeText) {
    set_current_text(PLAIN);
    buffer()->modes |= MD_CRYPT;
    buffer()->key = encipher_key("secret");
    buffer()->flags |= BF_CHANGED;
    ASSERT_EQ(write_buffer_to_file(text_state.current_buffer, dir / "weak", "w"), TRUE);
    // Without this check the final comparison would also pass if neither the write nor the read
    // used the cipher.
    ASSERT_NE(read_file(dir / "weak"), PLAIN);
    Buffer* reader = find_buffer("reader", true, 0);
    switch_to_buffer(reader);
    reader->modes |= MD_CRYPT;
    reader->key = encipher_key("secreu");
    ASSERT_EQ(read_file_into_buffer(dir / "weak"), TRUE);
    EXPECT_EQ(current_text(), PLAIN);
}

TEST_F(EncryptionTest, KeyTypedAtThePromptIsNeverShownAndIsStoredTheSameTwice) {
    type_keys("M-E\n\"open sesame\"");
    EXPECT_FALSE(key_on_screen("sesame"));
    EXPECT_EQ(message_line(), "Encryption String:");
    EXPECT_EQ(buffer()->key, "");
    type_keys("M-E\n\"open sesame\"\nRET");
    EXPECT_FALSE(key_on_screen("sesame"));
    EXPECT_EQ(message_state.lastmesg.find("sesame"), std::string::npos);
    std::string stored = buffer()->key;
    EXPECT_EQ(stored, encipher_key("open sesame"));
    // disinp has to be true after RET and, further down, after ^G: neither way out of the prompt
    // may leave it off.
    EXPECT_TRUE(message_state.disinp);
    type_keys("M-E\n\"open sesame\"\nRET");
    EXPECT_EQ(buffer()->key, stored);
    type_keys("M-E\n\"other\"\n^G");
    EXPECT_EQ(buffer()->key, stored);  // a cancelled prompt keeps the old key
    EXPECT_TRUE(message_state.disinp);
}

TEST_F(EncryptionTest, SavingACryptBufferWithoutAKeyAsksForIt) {
    set_current_text("hidden text");
    buffer()->modes |= MD_CRYPT;
    buffer()->file_name = dir / "s";
    buffer()->flags |= BF_CHANGED;
    type_keys("^X^S\n\"k3y\"\nRET");
    EXPECT_FALSE(key_on_screen("k3y"));
    std::string disk = read_file(dir / "s");
    // 11 characters and the line feed that ends the last line.
    EXPECT_EQ(disk.size(), 12u);
    EXPECT_EQ(disk.find("hidden"), std::string::npos);
    EXPECT_EQ(disk.find("k3y"), std::string::npos);
    std::string back = disk;
    // Deciphers by hand: after a reset the typed key goes through crypt_text only to move the
    // cipher state, and the file's bytes go on from there. The key must be a writable copy, since
    // crypt_text changes it in place.
    crypt_reset();
    std::string key = "k3y";
    crypt_text(key.data(), 3);
    crypt_text(back.data(), static_cast<int32_t>(back.size()));
    EXPECT_EQ(back, "hidden text\n");
}

// A cancelled or empty key prompt leaves an existing file unread; the empty buffer
// must not go over the file unasked.
TEST_F(EncryptionTest, FileLeftUnreadForWantOfAKeyIsNotSavedOverUnasked) {
    struct { const char* file; const char* reply; } cases[] = {{"cancelled", "^G"}, {"empty", "RET"}};
    for (const auto& c : cases) {
        std::string name = dir / c.file;
        write_file(name, "precious\n");
        // With the bit in gmode the buffer made by ^X^F is a crypt buffer, so the visit asks for a
        // key; c.reply then answers that prompt without giving one.
        text_state.gmode |= MD_CRYPT;
        type_keys("^X^F\n\"" + name + "\"\nRET\n" + c.reply);
        text_state.gmode &= ~MD_CRYPT;
        ASSERT_EQ(buffer()->file_name, name) << c.reply;
        EXPECT_EQ(current_text(), "") << c.reply;
        EXPECT_TRUE(buffer()->flags & BF_TRUNCATED) << c.reply;
        // The x makes a change to save, leaving one letter where the file has nine bytes.
        // BF_TRUNCATED turns the save into a question, and n leaves the file as it was.
        type_keys("\"x\"\n^X^S");
        EXPECT_EQ(message_line(), "Truncated file..write it out [y/n]?") << c.reply;
        type_keys("n");
        EXPECT_EQ(read_file(name), "precious\n") << c.reply;
    }
}

}  // namespace
