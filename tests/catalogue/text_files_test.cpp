// --import and --export as a user runs them: the rows of a file typed before
// the first key, the table written as text when the keys stop.
#include "tests/support/png_read.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_test.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <fstream>
#include <thread>

namespace {

using testing_support::read_file;
using testing_support::read_png;
using testing_support::run_catalogue;

// Runs the whole program through run_catalogue, with the keys on its standard input and a scratch
// directory to work in, then compares exit status, standard error and the files left behind.
// Imported rows go in before the keys, and the export is written after them, so one run can do
// both. Tests that run the program twice keep the first data.dat in memory and delete it, so that
// the second run has to write its own.
constexpr char heading[] = "Num\tName\tGodn\tGarant\tProiz\tTemperature\n";

// Each test gets its own object and so its own files. Protected inheritance still lets the test
// bodies, which are derived classes, use path, write and dir_.
class TextFiles : public ::testing::Test, protected testing_support::ScratchFiles {};

TEST_F(TextFiles, ExportImportIntoAnEmptyTableExportAgainGivesTheSameBytes)
{
    // Typed: Cyrillic, a quote, a comma and a semicolon, empty fields.
    const std::string keys =
        "n1\rMilk \"3,2%\"\r10d\r2w\rDairy; Co\r+4\r"
        "n2\r\x8C\xAE\xAB\xAE\xAA\xAE\r\r\r\xF0\r\r"
        "n\r\r\r\r\r\rq";
    // The q that ends the keys sorts by name, which puts the entry with the empty name first; the
    // added s then saves that order.
    auto run = run_catalogue({"--keys", "-", "--export", "first.tsv"}, keys + "s", dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string first = read_file(path("first.tsv"));
    // Quotes, commas and semicolons go out as they are, since only tabs separate the fields. The
    // code page 866 bytes typed become UTF-8 here.
    EXPECT_EQ(first, std::string(heading) + "\t\t\t\t\t\n" + "1\tMilk \"3,2%\"\t10d\t2w\tDairy; Co\t+4\n" +
                         "2\tМолоко\t\t\tЁ\t\n");
    const std::string typed_data = read_file(path("data.dat"));
    std::filesystem::remove(path("data.dat"));

    // No q this time: the order of the rows has to come from the file.
    run = run_catalogue({"--keys", "-", "--import", "first.tsv", "--export", "second.tsv"}, "s",
                        dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(path("second.tsv")), first);
    EXPECT_EQ(read_file(path("data.dat")), typed_data);
}

TEST_F(TextFiles, AnImportedCsvIsTheSameScreenAndDataAsItsKeysTypedByHand)
{
    // Covers a byte order mark, semicolons as separators, doubled quotes inside a quoted field,
    // and a row that stops after three of the six fields.
    write("list.csv", "\xEF\xBB\xBF" "Num;Name;Godn;Garant;Proiz;Temperature\r\n"
                      "7;\"Crème \"\"fraîche\"\"\";5d;;Ферма;+2\r\n"
                      "8;Tea;1y\r\n");
    auto run = run_catalogue({"--keys", "-", "--import", "list.csv", "--screenshot", "imported.png"},
                             "s", dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "nothing was left out or changed";
    const std::string imported = read_file(path("data.dat"));
    // Accents that code page 866 lacks are dropped to the plain letter without a warning. The name
    // and the next field stand side by side with no separator, as in "Tea1y".
    EXPECT_EQ(imported, "7 Creme \"fraiche\"5d \x94\xA5\xE0\xAC\xA0 +2\r\n8 Tea1y  \r\n");

    std::filesystem::remove(path("data.dat"));
    run = run_catalogue({"--keys", "-", "--screenshot", "typed.png"},
                        "n7\rCreme \"fraiche\"\r5d\r\r\x94\xA5\xE0\xAC\xA0\r+2\rn8\rTea\r1y\r\r\r\rs",
                        dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(path("data.dat")), imported);
    // Compares decoded pixels, so the two PNG files need not match byte for byte.
    EXPECT_EQ(read_png(path("imported.png")).pixels, read_png(path("typed.png")).pixels);
}

// `text` in UTF-16 or UTF-32, either byte order, after its byte-order mark.
std::string encoded(std::u32string_view text, int unit_bytes, bool little_endian)
{
    std::string out;
    const auto put = [&](char32_t unit) {
        for (int i = 0; i < unit_bytes; ++i) {
            const int shift = 8 * (little_endian ? i : unit_bytes - 1 - i);
            out.push_back(static_cast<char>(unit >> shift & 0xFF));
        }
    };
    put(0xFEFF);
    for (const char32_t c : text)
        put(c);
    return out;
}

TEST_F(TextFiles, AUnicodeTextFileIsReadInTheEncodingItsMarkNames)
{
    // What a spreadsheet saves as "Unicode text" (UTF-16 little-endian, CR
    // LF), and the other byte order and UTF-32, which another tool may give.
    const struct {
        const char* what;
        int unit_bytes;
        bool little_endian;
    } encodings[] = {
        {"UTF-16LE", 2, true}, {"UTF-16BE", 2, false}, {"UTF-32LE", 4, true}, {"UTF-32BE", 4, false}};
    for (const auto& e : encodings) {
        write("unicode.txt", encoded(U"Num\tName\tGodn\tGarant\tProiz\tTemperature\r\n1\tМолоко\r\n",
                                     e.unit_bytes, e.little_endian));
        const auto run = run_catalogue({"--keys", "-", "--import", "unicode.txt", "--export", "out.tsv"},
                                       "", dir_.path());
        ASSERT_EQ(run.status, 0) << e.what << ": " << run.err;
        EXPECT_EQ(run.err, "") << e.what;
        EXPECT_EQ(read_file(path("out.tsv")), std::string(heading) + "1\tМолоко\t\t\t\t\n") << e.what;
    }
}

TEST_F(TextFiles, StandardErrorSaysWhatWasLeftOutOrChangedOnly)
{
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "1\tItem " + std::to_string(i) + (i == 0 ? " €\n" : "\n");
    // No heading line here: the first line is taken as a row like the others.
    write("forty.tsv", forty);
    const auto run = run_catalogue({"--keys", "-", "--import", "forty.tsv", "--export", "out.tsv"}, "",
                                   dir_.path());
    EXPECT_EQ(run.status, 0);
    // Both remarks share one line, and the status stays 0 because the rest was imported. The table
    // holds 35 rows, so 40 - 35 = 5 are left out.
    EXPECT_EQ(run.err, "catalogue: forty.tsv: 1 character not in code page 866 became ?; "
                       "5 rows left out: the table is full\n");
    const std::string out = read_file(path("out.tsv"));
    // The heading and 35 rows.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 36);
    // Nothing left out of an empty export: the heading alone.
    EXPECT_EQ(run_catalogue({"--keys", "-", "--export", "empty.tsv"}, "", dir_.path()).err, "");
    EXPECT_EQ(read_file(path("empty.tsv")), heading);
}

TEST_F(TextFiles, AnUnreadableImportIsBadUsageAnExportThatFailsAtTheEndStatus1)
{
    auto run = run_catalogue({"--keys", "-", "--import", "missing.tsv"}, "", dir_.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "catalogue: cannot read missing.tsv: No such file or directory\n"
                       "Try 'catalogue --help' for more information.\n");
    run = run_catalogue({"--import", "."}, "", dir_.path());
    EXPECT_EQ(run.status, 2) << "before any window";
    EXPECT_EQ(run.err, "catalogue: cannot read .: Is a directory\n"
                       "Try 'catalogue --help' for more information.\n");
    run = run_catalogue({"--import"}, "", dir_.path());
    EXPECT_EQ(run.status, 2);

    // What can be opened at the start but takes nothing at the end (a name
    // that cannot be is bad usage: see ProgramFiles).
    run = run_catalogue({"--keys", "-", "--export", "/dev/full"}, "n1\r\r\r\r\r\rs", dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "catalogue: cannot write /dev/full: No space left on device\n");
    EXPECT_NE(read_file(path("data.dat")), "") << "the session itself went on";
}

// The file imported is not written over with less than it held: an export
// to it, by any name, after an import that left rows out writes nothing.
TEST_F(TextFiles, AnImportThatLeftRowsOutIsNotWrittenOverByItsExport)
{
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "1\tItem " + std::to_string(i) + "\n";
    write("forty.tsv", forty);
    std::filesystem::create_hard_link(path("forty.tsv"), path("forty-too.tsv"));
    for (const char* name : {"forty.tsv", "./forty.tsv", "forty-too.tsv"}) {
        std::filesystem::remove(path("data.dat"));
        const auto run = run_catalogue({"--keys", "-", "--import", "forty.tsv", "--export", name}, "s",
                                       dir_.path());
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.err, "catalogue: forty.tsv: 5 rows left out: the table is full\n"
                           "catalogue: " + std::string(name) + " not written: its import left 5 rows out\n");
        EXPECT_EQ(read_file(path("forty.tsv")), forty) << name;
        EXPECT_NE(read_file(path("data.dat")), "") << name << ": the session itself went on";
    }

    // All of it taken: written over with the same rows, in the text form.
    write("three.tsv", "1\tA\n2\tB\n3\tC\n");
    const auto run = run_catalogue({"--keys", "-", "--import", "three.tsv", "--export", "three.tsv"}, "",
                                   dir_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(path("three.tsv")), std::string(heading) + "1\tA\t\t\t\t\n2\tB\t\t\t\t\n3\tC\t\t\t\t\n");
}

TEST_F(TextFiles, ExportThroughStandardOutput)
{
    const auto run = run_catalogue({"--keys", "-", "--export", "/dev/stdout"}, "n1\rA\r\r\r\r\r",
                                   dir_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Nothing but the table may reach standard output, or a pipe would receive mixed text.
    EXPECT_EQ(run.out, std::string(heading) + "1\tA\t\t\t\t\n");
}

}  // namespace

namespace {

TEST_F(TextFiles, ARecordingHoldsTheImportedRowsAsTheirKeys)
{
    write("in.tsv", "1\tMilk\n");
    auto run = run_catalogue({"--keys", "-", "--import", "in.tsv", "--record", "rec"}, "s", dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Four Enters follow Milk's own, one for each field the row lacks, and the s typed afterwards
    // comes last. The recording holds plain keys and does not mention in.tsv.
    EXPECT_EQ(read_file(path("rec")), "n1\rMilk\r\r\r\r\rs");
}

}  // namespace

// The shop's own files: what a spreadsheet on a Russian Windows saves (code
// page 1251, ';', a Russian heading), an older system's KOI8-R export.
const std::string shop_files = CATALOGUE_SOURCE_DIR "/tests/catalogue/shop_files/";

class ShopFiles : public TextFiles {};

TEST_F(ShopFiles, EachIsReadInItsEncodingAndSaysWhich)
{
    const struct {
        const char* file;
        std::vector<std::string> options;
        std::string exported, said;
    } cases[] = {
        {"excel_cp1251.csv", {},
         std::string(heading) + "1\tМолоко\t10д\t2н\tРомашка\t+4\n2\tСыр российский\t30д\t1м\tСырзавод\t+6\n"
             "3\tХлеб бородинский\t3д\tнет\tХлебозаво\t20\n",
         "read as Windows-1251; heading line skipped; 1 field cut to fit (row 3, Proiz \"Хлебозавод\" to "
         "\"Хлебозаво\")"},
        {"old_koi8r.txt", {},
         std::string(heading) + "4\tМасло сливочное\t20д\t1м\tВологда\t+4\n5\tКефир\t7д\t1н\tПростоква\t+4\n",
         "read as KOI8-R; 1 field cut to fit (row 2, Proiz \"Простоквашино\" to \"Простоква\")"},
        // Named, it is read so, and nothing is said of the encoding.
        {"old_koi8r.txt", {"--import-encoding=koi8-r"},
         std::string(heading) + "4\tМасло сливочное\t20д\t1м\tВологда\t+4\n5\tКефир\t7д\t1н\tПростоква\t+4\n",
         "1 field cut to fit (row 2, Proiz \"Простоквашино\" to \"Простоква\")"},
        // Named wrongly, it is read as the user said.
        {"old_koi8r.txt", {"--import-encoding=CP1251"},
         std::string(heading) + "4\tнБУМП УМЙЧПЮОПЕ\t20Д\t1Н\tчПМПЗДБ\t+4\n5\tлЕЖЙТ\t7Д\t1О\tрТПУФПЛЧБ\t+4\n",
         "1 field cut to fit (row 2, Proiz \"рТПУФПЛЧБЫЙОП\" to \"рТПУФПЛЧБ\")"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--keys", "-", "--import", shop_files + c.file, "--export", "out.tsv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto run = run_catalogue(args, "", dir_.path());
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
        EXPECT_EQ(read_file(path("out.tsv")), c.exported) << c.file;
        EXPECT_EQ(run.err, c.said.empty() ? "" : "catalogue: " + shop_files + c.file + ": " + c.said + "\n")
            << c.file;
    }
}

TEST_F(ShopFiles, AnEncodingNotKnownOrWithoutImportIsBadUsage)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--keys", "-", "--import", shop_files + "old_koi8r.txt", "--import-encoding=latin1"},
          std::vector<std::string>{"--keys", "-", "--import-encoding=cp1251"}}) {
        const auto run = run_catalogue(args, "", dir_.path());
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_NE(run.err.find("--import-encoding"), std::string::npos) << run.err;
    }
}

// A shop's 35 rows whose numbers from 10 on, some temperatures and some
// producers are longer than the table's fields: each is said, with the
// first, and the file they came from is not written over with less.
TEST_F(ShopFiles, FieldsCutToFitAreSaidAndKeepTheirFile)
{
    const std::string original = read_file(shop_files + "cut_fields.tsv");
    write("shop.tsv", original);
    auto run = run_catalogue({"--keys", "-", "--import", "shop.tsv"}, "", dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "catalogue: shop.tsv: 37 fields cut to fit (row 10, Num \"10\" to \"1\")\n");

    run = run_catalogue({"--keys", "-", "--import", "shop.tsv", "--export", "shop.tsv"}, "", dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("catalogue: shop.tsv not written: its import cut 37 fields\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(read_file(path("shop.tsv")), original);
}
namespace {

// An import from a FIFO waits for its writer and reads to its end, as cat
// would: the rows a script writes into it later are imported whole.
TEST_F(TextFiles, AnImportFromAFifoWaitsForItsWriter)
{
    ASSERT_EQ(mkfifo(path("rows").c_str(), 0600), 0);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ofstream(path("rows")) << "1\tMilk\n";
    });
    const auto run = run_catalogue({"--keys", "-", "--import", "rows", "--export", "out.tsv"}, "",
                                   dir_.path());
    writer.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(path("out.tsv")), std::string(heading) + "1\tMilk\t\t\t\t\n");
}

}  // namespace
