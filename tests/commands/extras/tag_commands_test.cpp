/*
 * Jumps from a word to the place a tags file gives for it, and checks where the dot lands. The
 * fixture writes a small C project into a scratch directory and makes that the home directory. A
 * test then calls edit() to write a tags text and open a file, and puts the dot on a word or on an
 * empty spot. cmd_tag_word makes the jump, cmd_re_tag_word goes on to the next entry for the same
 * name, which needs a successful jump before it, and cmd_back_from_tag_word returns. where() turns
 * the result into one string: the file and the rest of the line from the dot.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/dot_helpers.h"
#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "ground/message.h"
#include "commands/extras/tag_commands.h"
#include "commands/extras/tags_file.h"
#include "services/files/file_test_support.h"
#include "services/macro/command_line.h"
#include "commands/search/search.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

constexpr const char* MAIN_C =
    "#include \"lib/util.h\"\n"
    "\n"
    "static int twice(int x) { return 2 * x; }\n"
    "\n"
    "static int helper(void) { return 1; }\n"
    "\n"
    "int main(void)\n"
    "{\n"
    "\tstruct point p = { 1, 2 };\n"
    "\treturn point_sum(&p) + twice(LIMIT) + helper();\n"
    "}\n";
constexpr const char* UTIL_H =
    "#define LIMIT 10\n"
    "struct point {\n"
    "\tint x, y;\n"
    "};\n"
    "int point_sum(const struct point *p);\n";
constexpr const char* UTIL_C =
    "#include \"util.h\"\n"
    "\n"
    "static int helper(void) { return 2; } /* a/b */\n"
    "\n"
    "int point_sum(const struct point *p)\n"
    "{\n"
    "\treturn p->x + p->y + helper();\n"
    "}\n";
// Three names on one line, with capitals and small letters mixed, so that byte order and foldcase
// order differ: Beta, Zeta, alpha against alpha, Beta, Zeta.
constexpr const char* MORE_C = "int Zeta; int alpha; int Beta;\n";

// What Universal Ctags 5.9 writes over those files with `ctags -R` and the options
// named (the header lines that do not matter here left out).
constexpr const char* CTAGS_DEFAULT =
    "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n"
    "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    "!_TAG_OUTPUT_EXCMD\tmixed\t/number, pattern, mixed, or combineV2/\n"
    "!_TAG_PATTERN_LENGTH_LIMIT\t96\t/0 for no limit/\n"
    "Beta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "LIMIT\tlib/util.h\t/^#define LIMIT /;\"\td\n"
    "Zeta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "alpha\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "helper\tlib/util.c\t/^static int helper(void) { return 2; } \\/* a\\/b *\\/$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "helper\tmain.c\t/^static int helper(void) { return 1; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "main\tmain.c\t/^int main(void)$/;\"\tf\ttyperef:typename:int\n"
    "point\tlib/util.h\t/^struct point {$/;\"\ts\n"
    "point_sum\tlib/util.c\t/^int point_sum(const struct point *p)$/;\"\tf\ttyperef:typename:int\n"
    "twice\tmain.c\t/^static int twice(int x) { return 2 * x; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "x\tlib/util.h\t/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n"
    "y\tlib/util.h\t/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n";
// Here an entry has no text of its line, just the number, so the name itself has to be found
// within that line.
constexpr const char* CTAGS_NUMBER =  // --excmd=number
    "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    "Beta\tlib/more.c\t1;\"\tv\ttyperef:typename:int\n"
    "LIMIT\tlib/util.h\t1;\"\td\n"
    "Zeta\tlib/more.c\t1;\"\tv\ttyperef:typename:int\n"
    "alpha\tlib/more.c\t1;\"\tv\ttyperef:typename:int\n"
    "helper\tlib/util.c\t3;\"\tf\ttyperef:typename:int\tfile:\n"
    "helper\tmain.c\t5;\"\tf\ttyperef:typename:int\tfile:\n"
    "main\tmain.c\t7;\"\tf\ttyperef:typename:int\n"
    "point\tlib/util.h\t2;\"\ts\n"
    "point_sum\tlib/util.c\t5;\"\tf\ttyperef:typename:int\n"
    "twice\tmain.c\t3;\"\tf\ttyperef:typename:int\tfile:\n"
    "x\tlib/util.h\t3;\"\tm\tstruct:point\ttyperef:typename:int\n"
    "y\tlib/util.h\t3;\"\tm\tstruct:point\ttyperef:typename:int\n";
// Number and pattern together with a semicolon between them, which must not be taken for the ;"
// that ends the address.
constexpr const char* CTAGS_COMBINE =  // --excmd=combine
    "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    "Beta\tlib/more.c\t1;/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "LIMIT\tlib/util.h\t1;/^#define LIMIT /;\"\td\n"
    "Zeta\tlib/more.c\t1;/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "alpha\tlib/more.c\t1;/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "helper\tlib/util.c\t3;/^static int helper(void) { return 2; } \\/* a\\/b *\\/$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "helper\tmain.c\t5;/^static int helper(void) { return 1; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "main\tmain.c\t7;/^int main(void)$/;\"\tf\ttyperef:typename:int\n"
    "point\tlib/util.h\t2;/^struct point {$/;\"\ts\n"
    "point_sum\tlib/util.c\t5;/^int point_sum(const struct point *p)$/;\"\tf\ttyperef:typename:int\n"
    "twice\tmain.c\t3;/^static int twice(int x) { return 2 * x; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "x\tlib/util.h\t3;/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n"
    "y\tlib/util.h\t3;/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n";
// alpha stands before Beta and LIMIT between helper and main, so a search that halves the file by
// byte order would go astray. The 2 in the header line tells which order holds.
constexpr const char* CTAGS_FOLDCASE =  // --sort=foldcase
    "!_TAG_FILE_SORTED\t2\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    "alpha\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "Beta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "helper\tlib/util.c\t/^static int helper(void) { return 2; } \\/* a\\/b *\\/$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "helper\tmain.c\t/^static int helper(void) { return 1; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "LIMIT\tlib/util.h\t/^#define LIMIT /;\"\td\n"
    "main\tmain.c\t/^int main(void)$/;\"\tf\ttyperef:typename:int\n"
    "point\tlib/util.h\t/^struct point {$/;\"\ts\n"
    "point_sum\tlib/util.c\t/^int point_sum(const struct point *p)$/;\"\tf\ttyperef:typename:int\n"
    "twice\tmain.c\t/^static int twice(int x) { return 2 * x; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "x\tlib/util.h\t/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n"
    "y\tlib/util.h\t/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n"
    "Zeta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n";
// Entries in source order, with nothing to say that they are unsorted. The two for helper are
// apart, with main.c first, so going on from one to the next has to pass over other names.
constexpr const char* CTAGS_UNSORTED =  // --sort=no, and no header
    "twice\tmain.c\t/^static int twice(int x) { return 2 * x; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "helper\tmain.c\t/^static int helper(void) { return 1; }$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "main\tmain.c\t/^int main(void)$/;\"\tf\ttyperef:typename:int\n"
    "LIMIT\tlib/util.h\t/^#define LIMIT /;\"\td\n"
    "point\tlib/util.h\t/^struct point {$/;\"\ts\n"
    "x\tlib/util.h\t/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n"
    "y\tlib/util.h\t/^\tint x, y;$/;\"\tm\tstruct:point\ttyperef:typename:int\n"
    "helper\tlib/util.c\t/^static int helper(void) { return 2; } \\/* a\\/b *\\/$/;\"\tf\ttyperef:typename:int\tfile:\n"
    "point_sum\tlib/util.c\t/^int point_sum(const struct point *p)$/;\"\tf\ttyperef:typename:int\n"
    "Zeta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "alpha\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n"
    "Beta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/;\"\tv\ttyperef:typename:int\n";
// The address runs to the end of the line, with no ;" and no fields after it. There is no header
// either, although the entries are in byte order.
constexpr const char* CTAGS_FORMAT_1 =  // --format=1
    "Beta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/\n"
    "LIMIT\tlib/util.h\t/^#define LIMIT /\n"
    "Zeta\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/\n"
    "alpha\tlib/more.c\t/^int Zeta; int alpha; int Beta;$/\n"
    "helper\tlib/util.c\t/^static int helper(void) { return 2; } \\/* a\\/b *\\/$/\n"
    "helper\tmain.c\t/^static int helper(void) { return 1; }$/\n"
    "main\tmain.c\t/^int main(void)$/\n"
    "point\tlib/util.h\t/^struct point {$/\n"
    "point_sum\tlib/util.c\t/^int point_sum(const struct point *p)$/\n"
    "twice\tmain.c\t/^static int twice(int x) { return 2 * x; }$/\n"
    "x\tlib/util.h\t/^\tint x, y;$/\n"
    "y\tlib/util.h\t/^\tint x, y;$/\n";

// A scratch project with the home directory in it, so that the search for a tags
// file stops there.
class TagCommands : public EditorFixture {
protected:
    ScratchDir dir;
    // Empty when HOME was not set at all, which TearDown must tell apart from a HOME set to some
    // value.
    std::optional<std::string> saved_home;
    void SetUp() override {
        // Copied into a string before setenv runs, as the pointer from getenv may not outlast a
        // change to the variable.
        if (const char* home = getenv("HOME")) saved_home = home;
        setenv("HOME", dir.path.c_str(), 1);
        // Comes before the files, since three of them are written into this directory.
        mkdir((dir / "lib").c_str(), 0755);
        write_file(dir / "main.c", MAIN_C);
        write_file(dir / "lib/util.h", UTIL_H);
        write_file(dir / "lib/util.c", UTIL_C);
        write_file(dir / "lib/more.c", MORE_C);
        // Runs last, so that the editor starts with HOME already on the scratch project and the
        // files in place.
        EditorFixture::SetUp();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so tests that run later would otherwise
        // see the scratch directory as home.
        if (saved_home) setenv("HOME", saved_home->c_str(), 1);
        else unsetenv("HOME");
    }
    void edit(const std::string& file, const std::string& tags) {
        // Empty tags leave the directory as it is, for a test that has written its own tags file.
        // The file has to be there before the editor starts.
        if (!tags.empty()) write_file(dir / "tags", tags);
        start({dir / file});
    }
    // Dot just after the first occurrence of text in the current buffer.
    static void dot_after(std::string_view text) {
        std::string all = current_text();
        size_t at = all.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        at += text.size();
        // One more than the line breaks before the end of the match. In "ab\ncd" the place after
        // "c" is 4, with one break before it, so the line is 2.
        int line = 1 + static_cast<int>(std::count(all.begin(), all.begin() + static_cast<long>(at), '\n'));
        // The search starts at at - 1, so that a line break right behind the match is not taken
        // for the start of the line. In the same example it finds the break at 2, and the offset
        // is 4 - 2 - 1 = 1. With no break before it the match is on the first line, and at is the
        // offset itself.
        size_t line_start = all.rfind('\n', at - 1);
        put_dot(line, static_cast<int32_t>(line_start == std::string::npos ? at : at - line_start - 1));
    }
    // The current buffer's file name below the project, and the dot line from dot on.
    std::string where() const {
        const Window* w = window_state.current_window;
        std::string name = text_state.current_buffer->file_name;
        // Cuts the project directory and the slash after it, but only from the front of the name.
        // A file elsewhere keeps its full name, and a buffer without file gives an empty one.
        if (name.rfind(dir.path + "/", 0) == 0) name = name.substr(dir.path.size() + 1);
        return name + ": " + std::string(w->dot_line->view().substr(static_cast<size_t>(w->dot_offset)));
    }
};

TEST_F(TagCommands, EveryCtagsLayout) {
    // Several words here share their line with others, so where also proves the column: "y" has to
    // land behind "int x, ".
    struct Lookup {
        const char* word;   // typed at the prompt
        const char* where;  // file and the dot line from dot on
    } lookups[] = {
        {"Beta", "lib/more.c: Beta;"},
        {"alpha", "lib/more.c: alpha; int Beta;"},
        {"Zeta", "lib/more.c: Zeta; int alpha; int Beta;"},
        {"LIMIT", "lib/util.h: LIMIT 10"},
        {"point_sum", "lib/util.c: point_sum(const struct point *p)"},
        {"point", "lib/util.h: point {"},
        {"y", "lib/util.h: y;"},
        {"twice", "main.c: twice(int x) { return 2 * x; }"},
    };
    for (const char* tags : {CTAGS_DEFAULT, CTAGS_NUMBER, CTAGS_COMBINE, CTAGS_FOLDCASE, CTAGS_UNSORTED,
                             CTAGS_FORMAT_1}) {
        for (const Lookup& l : lookups) {
            // Starts the editor again for each word, so that no jump or open file carries over
            // from the one before.
            edit("main.c", tags);
            put_dot(2, 0);  // an empty line: the word is asked for
            EXPECT_EQ(run_macro_line("tag-word " + std::string(l.word)), TRUE) << l.word << " in\n" << tags;
            EXPECT_EQ(where(), l.where) << tags;
        }
        // Both entries of helper, in the file's order, then no more.
        edit("main.c", tags);
        // With "+ " in front this finds the call in main, not the definition above it. The dot
        // ends up inside the word, and the whole of "helper" is still what is looked up.
        dot_after("+ help");
        EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);
        std::string first = where();
        EXPECT_EQ(cmd_re_tag_word(FALSE, 1), TRUE);
        std::string second = where();
        EXPECT_NE(first, second);
        // Which entry comes first depends on the layout: lib/util.c in the sorted ones, main.c in
        // the unsorted one. So the check is that the two differ and that each is one of the known
        // places.
        for (const std::string& w : {first, second})
            EXPECT_TRUE(w == "lib/util.c: helper(void) { return 2; } /* a/b */" ||
                        w == "main.c: helper(void) { return 1; }")
                << w;
        EXPECT_EQ(cmd_re_tag_word(FALSE, 1), FALSE);
        EXPECT_EQ(message_line(), "[No additional tag entry for 'helper' found]");
        // Running out of entries leaves the dot at the last one found.
        EXPECT_EQ(where(), second);
    }
}

TEST_F(TagCommands, NotFound) {
    edit("main.c", CTAGS_DEFAULT);
    // Misses at different points of the byte order: "$x" and "9lives" before the first entry,
    // "zzz" after the last, "_x" between the capitals and the small letters. "poin" is the
    // beginning of a name and "point_sum_of" goes on past one, so names must match in full.
    for (const char* word : {"9lives", "zzz", "struct", "poin", "point_sum_of", "_x", "$x"}) {
        put_dot(2, 0);
        EXPECT_EQ(run_macro_line("tag-word \"" + std::string(word) + "\""), FALSE) << word;
        EXPECT_EQ(message_line(), "[No tag entry for '" + std::string(word) + "' found]");
        EXPECT_EQ(where(), "main.c: ");
        EXPECT_EQ(cmd_re_tag_word(FALSE, 1), FALSE);  // nothing to go on with
    }
}

TEST_F(TagCommands, SearchStringAndModesStayAsTheyWere) {
    edit("main.c", CTAGS_DEFAULT);
    // With MAGIC on this is a pattern, not plain text. A jump does a search of its own, and
    // neither this string nor the buffer's modes may show it afterwards.
    set_search_pattern("p.*t");
    Buffer* main_buffer = text_state.current_buffer;
    main_buffer->modes |= MD_MAGIC;
    dot_after("+ twi");
    EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);  // in the same file
    EXPECT_EQ(where(), "main.c: twice(int x) { return 2 * x; }");
    EXPECT_EQ(message_line(), "[Mark 0 set]");
    // MAGIC is still on and EXACT has not been turned on.
    EXPECT_EQ(main_buffer->modes & (MD_MAGIC | MD_EXACT), MD_MAGIC);
    dot_after("point_s");
    EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);
    // The word is the marked match the display shows.
    const Window* w = window_state.current_window;
    // Marks 10 and 11 hold the two ends of the match. "int " puts the start at 4, and point_sum is
    // 9 letters long, so the end is at 13.
    EXPECT_EQ(w->mark_line[10], w->dot_line);
    EXPECT_EQ(w->mark_line[11], w->dot_line);
    EXPECT_EQ(w->mark_offset[10], 4);
    EXPECT_EQ(w->mark_offset[11], 4 + 9);
    // The buffer just opened for util.c must not keep modes that were set for the search either.
    EXPECT_EQ(text_state.current_buffer->modes & (MD_MAGIC | MD_EXACT), 0);
    EXPECT_EQ(search_state.search, "p.*t");
    EXPECT_EQ(main_buffer->modes & (MD_MAGIC | MD_EXACT), MD_MAGIC);
}

TEST_F(TagCommands, BackWithoutJumpsAndRestricted) {
    edit("main.c", CTAGS_DEFAULT);
    std::string message = message_line();
    // Going back with no jump made counts as success, while going on fails. Both leave the message
    // line alone.
    EXPECT_EQ(cmd_back_from_tag_word(FALSE, 1), TRUE);
    EXPECT_EQ(cmd_re_tag_word(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), message);
    core_state.restricted = true;
    // The word has an entry, so restricted mode is what makes the commands fail.
    dot_after("point_s");
    for (const char* command : {"tag-word", "re-tag-word", "back-from-tag-word"}) {
        EXPECT_EQ(run_macro_line(command), FALSE) << command;
        EXPECT_EQ(message_line(), "[That command is RESTRICTED]");
    }
    // The dot is still inside point_sum, where dot_after put it.
    EXPECT_EQ(where(), "main.c: um(&p) + twice(LIMIT) + helper();");
}

TEST_F(TagCommands, BackReturnsToABufferWithoutFile) {
    edit("main.c", CTAGS_DEFAULT);
    switch_to_buffer(find_buffer("scratch", true, 0));
    set_current_text("see point_sum here");
    put_dot(1, 6);
    // The directory of a buffer without file is the current one.
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);
    EXPECT_EQ(where(), "lib/util.c: point_sum(const struct point *p)");
    // With no file name to go by, the way back has to lead to the buffer itself.
    EXPECT_EQ(cmd_back_from_tag_word(FALSE, 1), TRUE);
    EXPECT_EQ(text_state.current_buffer->name, "scratch");
    // Back to the exact place inside the word, not to the start of the word at 4.
    EXPECT_EQ(dot(), Pos(1, 6));
    std::filesystem::current_path(cwd);
}

TEST_F(TagCommands, LineNumberHintChoosesBetweenEqualLines) {
    write_file(dir / "dup.c", "int dup;\nint other;\nint dup;\n");
    edit("dup.c",
         "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
         "dup\tdup.c\t/^int dup;$/;\"\tv\tline:3\ttyperef:typename:int\n");
    put_dot(1, 5);
    EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), Pos(3, 4));
    // A line number beyond the text fails.
    edit("dup.c", "dup\tdup.c\t9;\"\tv\n");
    put_dot(1, 5);
    EXPECT_EQ(cmd_tag_word(FALSE, 1), FALSE);
    // The entry was found but its place was not, so the message differs from the one for an
    // unknown name, and the dot stays put.
    EXPECT_EQ(message_line(), "[Failed to tag 'dup']");
    EXPECT_EQ(dot(), Pos(1, 5));
}

TEST_F(TagCommands, PatternLongerThanTheSearchString) {
    std::string name = "f" + std::string(40, 'n');
    // 4 + 41 + 1 + 200 + 1 = 247 characters, all of which go into the pattern.
    std::string line = "int " + name + "(" + std::string(200, 'a') + ")";
    write_file(dir / "long.c", "int before;\n" + line + "\n");
    // --pattern-length-limit=0 writes the whole line.
    edit("long.c", name + "\tlong.c\t/^" + line + "$/;\"\tf\n");
    put_dot(1, 11);  // after "int before;": no word, so it is asked for
    EXPECT_EQ(run_macro_line("tag-word " + name), TRUE);
    // The dot is on the name, behind "int ", and not at the start of the matched line.
    EXPECT_EQ(dot(), Pos(2, 4));
    EXPECT_EQ(search_state.search, "");
}

TEST_F(TagCommands, LinesThatCannotBeReadAreSkipped) {
    // Lines for main that break in different ways: fields missing, no closing slash, a number too
    // large for 64 bits, an address that is neither number nor pattern, and a pattern of 100000
    // characters. If one of them were taken for an entry, the first jump would fail instead of
    // reaching main(void).
    std::string tags =
        "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
        "\n"
        "garbage without tabs\n"
        "main\n"
        "main\tmain.c\n"
        "main\tmain.c\t/^unterminated\n"
        "main\tmain.c\t99999999999999999999;\"\tf\n"
        "main\tmain.c\tnormal!\n" +
        std::string("main\tmain.c\t/^") + std::string(100000, 'x') + "$/;\"\tf\n" +
        "main\tmain.c\t/^int main(void)$/;\"\tf\n" +
        "main\tmain.c\t/^\x01\xff\x7f$/;\"\tf\n";
    edit("main.c", tags);
    put_dot(2, 0);
    EXPECT_EQ(run_macro_line("tag-word main"), TRUE);
    EXPECT_EQ(where(), "main.c: main(void)");
    // The binary entry reads, but its line is nowhere.
    EXPECT_EQ(cmd_re_tag_word(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[Failed to tag 'main']");
    EXPECT_EQ(where(), "main.c: main(void)");
    // The entry that failed is used up, so the next try goes past it and finds the list at its
    // end.
    EXPECT_EQ(cmd_re_tag_word(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[No additional tag entry for 'main' found]");
}

TEST_F(TagCommands, RewrittenTagsFileIsReadAgain) {
    edit("main.c", CTAGS_DEFAULT);
    dot_after("point_s");
    EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);
    // Leaves the dot inside point_sum in main.c again, so the second jump needs no placing.
    EXPECT_EQ(cmd_back_from_tag_word(FALSE, 1), TRUE);
    // ctags runs again over a changed project: point_sum has moved to main.c.
    write_file(dir / "tags", "point_sum\tmain.c\t/^int main(void)$/;\"\tf\n");
    EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);
    // The new pattern does not contain the name point_sum, so the dot stays at the start of the
    // matched line.
    EXPECT_EQ(where(), "main.c: int main(void)");
}

TEST_F(TagCommands, TagsFileIsLookedForUpToTheHomeDirectory) {
    mkdir((dir / "lib/deep").c_str(), 0755);
    write_file(dir / "lib/deep/d.c", "int d = LIMIT;\n");
    write_file(dir / "tags", CTAGS_DEFAULT);
    // Neither lib/deep nor lib has a tags file, so the search has to climb two directories. The
    // file names in it count from where it was found, not from the edited file.
    edit("lib/deep/d.c", "");
    dot_after("LIM");
    EXPECT_EQ(cmd_tag_word(FALSE, 1), TRUE);
    EXPECT_EQ(where(), "lib/util.h: LIMIT 10");
    // Above the home directory nothing is looked for.
    std::string sub = dir / "lib";
    // The home directory is now below the tags file. The search from lib/deep ends at lib and does
    // not reach the project directory, although the file is still there.
    setenv("HOME", sub.c_str(), 1);
    edit("lib/deep/d.c", "");
    dot_after("LIM");
    EXPECT_EQ(cmd_tag_word(FALSE, 1), FALSE);
    EXPECT_EQ(message_line(), "[Sorry, can't find any 'tags']");
}

}  // namespace
