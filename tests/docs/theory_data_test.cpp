// The measured numbers of the theory documents: the committed data files must be the output
// of the experiments that tools/theory_data.list declares, and every number the texts quote
// must be among them. Nothing here runs an experiment or LaTeX.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The repository root lies two levels above the fixture directory given by KELVARIUM_FIXTURES;
// every path below is built from it.
const fs::path ROOT = fs::path(KELVARIUM_FIXTURES).parent_path().parent_path();
const fs::path DATA = ROOT / "docs" / "theory" / "data";

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Strips spaces, tabs and carriage returns at both ends, so lines with CRLF endings compare equal;
// an all-blank line gives "".
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

struct Experiment {
    std::string name;
    std::string command;
};

// The experiments as tools/theory_data.py reads them: "name arguments...", # comments.
std::vector<Experiment> declared_experiments() {
    std::vector<Experiment> result;
    std::istringstream in(read_file(ROOT / "tools" / "theory_data.list"));
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const auto space = line.find(' ');
        const std::string name = line.substr(0, space);
        // A line holding only a name gives empty arguments, and its command becomes "kelvarium-lab
        // " with a trailing space.
        std::string args = space == std::string::npos ? "" : trim(line.substr(space));
        // The script joins the arguments with single spaces.
        args = std::regex_replace(args, std::regex("[ \t]+"), " ");
        result.push_back({name, "kelvarium-lab " + args});
    }
    return result;
}

// The "% command: ..." lines at the head of a data file.
std::vector<std::string> recorded_commands(const fs::path& file) {
    std::vector<std::string> result;
    std::istringstream in(read_file(file));
    std::string line;
    // LaTeX files comment with %, the plot data with #.
    const std::string tag = " command: ";
    // Other % or # lines and empty lines are skipped; the first line of content ends the header,
    // so commands further down are never read.
    while (std::getline(in, line)) {
        if ((line[0] == '%' || line[0] == '#') && line.compare(1, tag.size(), tag) == 0)
            result.push_back(trim(line.substr(1 + tag.size())));
        else if (!line.empty() && line[0] != '%' && line[0] != '#')
            break;
    }
    return result;
}

std::vector<fs::path> data_files() {
    std::vector<fs::path> files;
    // A missing data directory yields no files, which the data test then reports with the command
    // to run.
    if (fs::exists(DATA))
        for (const auto& entry : fs::directory_iterator(DATA))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

// Collects the first capture group of each match; a key quoted several times appears once.
std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1].str());
    return found;
}

TEST(TheoryData, EveryExperimentHasAFixedSeedAndAUniqueName) {
    const auto experiments = declared_experiments();
    ASSERT_FALSE(experiments.empty());
    std::set<std::string> names;
    for (const auto& e : experiments) {
        EXPECT_TRUE(names.insert(e.name).second) << "two experiments named " << e.name;
        // The seed must be digits followed by a space or the end, so "--seed 7x" does not count as
        // fixed.
        EXPECT_TRUE(std::regex_search(e.command, std::regex(" --seed [0-9]+( |$)")))
            << e.name << " has no fixed seed: " << e.command;
    }
}

TEST(TheoryData, DataFilesRecordExactlyTheDeclaredCommands) {
    std::vector<std::string> expected;
    for (const auto& e : declared_experiments())
        expected.push_back(e.command);
    const auto files = data_files();
    ASSERT_FALSE(files.empty()) << "no data in " << DATA << "; run make theory-data";
    for (const auto& file : files)
        EXPECT_EQ(recorded_commands(file), expected)
            << file.filename() << " was not made from tools/theory_data.list as it stands;"
            << " run make theory-data";
}

TEST(TheoryData, EveryNumberTheTextsQuoteIsMeasured) {
    const std::regex get(R"(\\KvGet\{([^}]+)\})");
    const std::regex pm(R"(\\KvPm\{([^}]+)\})");
    const std::regex table(R"(\\KvTable\{([^}]+)\})");
    const std::regex set(R"(\\KvSet\{([^}]+)\})");
    std::map<std::string, std::set<std::string>> defined;
    // Each language builds its own text, quoted keys and defined keys independently.
    for (const std::string lang : {"en", "ru"}) {
        // The document and the parts it reads in: the lesson and the teacher's notes.
        std::string text;
        for (const char* part : {"theory_", "lesson_", "teacher_"})
            text += read_file(ROOT / "docs" / "theory" / (part + lang + ".tex"));
        const fs::path numbers = DATA / ("numbers_" + lang + ".tex");
        ASSERT_TRUE(fs::exists(numbers)) << numbers;
        defined[lang] = matches(read_file(numbers), set);
        std::set<std::string> used = matches(text, get);
        // A \KvPm quotation needs both its value and its error, e.g. "rate" also requires
        // "rate_err".
        for (const auto& key : matches(text, pm)) {
            used.insert(key);
            used.insert(key + "_err");
        }
        for (const auto& key : used)
            EXPECT_TRUE(defined[lang].count(key))
                << "the " << lang << " text quotes " << key << ", which numbers_" << lang
                << ".tex does not hold";
        // Each \KvTable name must exist as a data file with the language suffix, e.g. "fits" in
        // English needs fits_en.tex.
        for (const auto& name : matches(text, table))
            EXPECT_TRUE(fs::exists(DATA / (name + "_" + lang + ".tex")))
                << "the " << lang << " text reads the missing table " << name;
    }
    // Both number files must define the same keys, so the two texts cannot drift apart.
    EXPECT_EQ(defined["en"], defined["ru"]) << "the two languages hold different numbers";
}

}  // namespace
