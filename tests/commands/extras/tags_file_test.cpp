/*
 * Checks three steps of using a tags file: parsing one line, mapping a first character to an index
 * slot, and finding the entries of a name through that index. The parse table hands single lines
 * to tag_parse_line and compares the TagEntry it fills. The lookup test writes a small sorted
 * file, opens it in a TagFile and runs index_tag_file over it. It then walks from tag_search_start
 * through repeated tag_find_entry calls, so indexing has to come before the searches.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/extras/tags_file.h"

namespace {

// Lines as Universal Ctags writes them (default, --excmd=number, --excmd=combine,
// --format=1, --fields=+n), and lines no tags file should hold.
TEST(TagsFileLines, Parse) {
    // When entry is false the remaining fields are not compared, and those rows only fill them
    // with empty values. A line_number of 0 stands for a line that gave no number. at_start and
    // at_end tell whether the pattern had its "^" and an unescaped "$".
    struct Case {
        const char* line;
        bool entry;
        const char* name;
        const char* file;
        const char* pattern;
        bool at_start, at_end;
        int line_number;
    } cases[] = {
        {"main\tmain.c\t/^int main(void)$/;\"\tf\ttyperef:typename:int", true, "main", "main.c",
         "int main(void)", true, true, 0},
        // Escaped delimiters and backslashes; a "$" inside the text is text.
        {"helper\tlib/util.c\t/^static int helper(void) { return 2; } \\/* a\\/b *\\/$/;\"\tf\tfile:", true,
         "helper", "lib/util.c", "static int helper(void) { return 2; } /* a/b */", true, true, 0},
        {"slashes\tu.c\t/^static const char *s = \"a\\/b\\\\\\\\c$\";$/;\"\tv", true, "slashes", "u.c",
         "static const char *s = \"a/b\\\\c$\";", true, true, 0},
        {"x\tlib/util.h\t/^\tint x, y;$/;\"\tm\tstruct:point", true, "x", "lib/util.h", "\tint x, y;", true,
         true, 0},  // a tab of the defining line
        {"LIMIT\tlib/util.h\t/^#define LIMIT /;\"\td", true, "LIMIT", "lib/util.h", "#define LIMIT ", true,
         false, 0},  // cut by the pattern length limit: no "$"
        {"twice\tmain.c\t3;\"\tf\tfile:", true, "twice", "main.c", "", false, false, 3},
        {"point\tlib/util.h\t2;/^struct point {$/;\"\ts", true, "point", "lib/util.h", "struct point {", true,
         true, 2},
        {"point\tlib/util.h\t/^struct point {$/", true, "point", "lib/util.h", "struct point {", true, true, 0},
        {"y\tlib/util.h\t/^\tint x, y;$/;\"\tm\tline:3\tstruct:point", true, "y", "lib/util.h", "\tint x, y;",
         true, true, 3},
        {"back\tb.c\t?^int back(void)$?;\"\tf", true, "back", "b.c", "int back(void)", true, true, 0},
        {"esc\te.c\t/^x = 1 \\$/;\"\tv", true, "esc", "e.c", "x = 1 $", true, false, 0},  // "\$" is text
        {"crlf\tc.c\t/^int crlf;$/;\"\tv\r", true, "crlf", "c.c", "int crlf;", true, true, 0},
        {"!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/", false, "", "", "", false, false, 0},
        {"!_TAG_PROC_CWD\t/tmp/proj/\t//", false, "", "", "", false, false, 0},
        {"", false, "", "", "", false, false, 0},
        {"no tabs at all", false, "", "", "", false, false, 0},
        {"name\tfile.c", false, "", "", "", false, false, 0},
        {"\tfile.c\t/^x$/", false, "", "", "", false, false, 0},      // no name
        {"name\t\t/^x$/", false, "", "", "", false, false, 0},        // no file
        {"name\tfile.c\t/^unclosed", false, "", "", "", false, false, 0},
        {"name\tfile.c\t/^ends in a backslash\\", false, "", "", "", false, false, 0},
        {"name\tfile.c\t99999999999999999999;\"", false, "", "", "", false, false, 0},
        {"name\tfile.c\tnormal!", false, "", "", "", false, false, 0},  // another ex command
        {"name\tfile.c\t", false, "", "", "", false, false, 0},
    };
    for (const Case& c : cases) {
        TagEntry e;
        // The name starts out filled, so a parser that appended to it or left it alone on an
        // accepted line would fail the comparison below.
        e.name = "stale";
        ASSERT_EQ(tag_parse_line(c.line, e), c.entry) << c.line;
        // Nothing is promised about the entry after a rejected line.
        if (!c.entry) continue;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.file, c.file) << c.line;
        EXPECT_EQ(e.pattern, c.pattern) << c.line;
        EXPECT_EQ(e.anchored_start, c.at_start) << c.line;
        EXPECT_EQ(e.anchored_end, c.at_end) << c.line;
        EXPECT_EQ(e.line, c.line_number) << c.line;
    }
}

// Checking both ends of the letter ranges pins the offsets: 'Z' is 1 + 25 = 26 and 'a' follows at
// 27, so the ranges neither overlap nor leave a gap.
TEST(TagsFileLines, IndexSlots) {
    EXPECT_EQ(tag_index_of('_'), 0);
    EXPECT_EQ(tag_index_of('A'), 1);
    EXPECT_EQ(tag_index_of('Z'), 26);
    EXPECT_EQ(tag_index_of('a'), 27);
    EXPECT_EQ(tag_index_of('z'), 52);
    // Other characters have no slot, including 0 and a byte above 127 passed as a positive int.
    // The -1 has to be ruled out before the result is used as a subscript.
    for (int c : {int('0'), int('9'), int('!'), int('~'), 0, 0xE9}) EXPECT_EQ(tag_index_of(c), -1) << c;
}

// A sorted file found through its index: every entry of a name, whatever lines stand
// between the entries of one initial (a header line there once hid the ones before it).
TEST(TagsFileLookup, IndexFindsEveryEntryOfAName) {
    const std::string path = "/tmp/ozmin-tags-" + std::to_string(getpid());
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before fopen below. The numbers 1 to 5 identify the entries in the checks.
    std::ofstream(path) << "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
                        << "alpha\ta.c\t1;\"\tf\n"
                        << "apple\ta.c\t2;\"\tf\n"
                        << "!_TAG_PROGRAM_NAME\tUniversal Ctags\t//\n"
                        << "avocado\tb.c\t3;\"\tf\n"
                        << "beta\tb.c\t4;\"\tf\n"
                        << "beta\tc.c\t5;\"\tf\n";
    TagFile tags;
    tags.directory = "/tmp/";
    tags.file.reset(std::fopen(path.c_str(), "r"));
    ASSERT_TRUE(tags.file);
    index_tag_file(tags);
    EXPECT_TRUE(tags.sorted);
    // Collects the line numbers of a word's entries. A negative start means there is nothing to
    // search; otherwise each successful call leaves in next the place where the following one goes
    // on. For "beta" this yields 4, then 5, and then the loop ends.
    auto lines_of = [&](const char* word) {
        std::vector<int> lines;
        TagEntry e;
        long next = 0;
        for (long from = tag_search_start(tags, word); from >= 0 && tag_find_entry(tags, word, from, e, next);
             from = next)
            lines.push_back(e.line);
        return lines;
    };
    EXPECT_EQ(lines_of("alpha"), std::vector<int>{1});
    EXPECT_EQ(lines_of("apple"), std::vector<int>{2});
    EXPECT_EQ(lines_of("avocado"), std::vector<int>{3});
    EXPECT_EQ(lines_of("beta"), (std::vector<int>{4, 5}));
    EXPECT_EQ(lines_of("gamma"), std::vector<int>{});
    // The stream is still open here; on Linux a file can be unlinked while in use.
    std::remove(path.c_str());
}

}  // namespace
