// SPDX-License-Identifier: MIT
// Build tool: turns countries.txt ("<numeric code> <English name>" per line, in the
// order the country boxes show them) into the country table file Data/country.dat.
#include <cstdio>
#include <set>
#include <string>

#include "storage/FileHelpers.h"
#include "storage/TableFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_country_dat countries.txt country.dat\n");
        return 2;
    }
    auto lines = tarnix::ReadTextLines(argv[1]);
    if (!lines) {
        std::fprintf(stderr, "make_country_dat: cannot read %s\n", argv[1]);
        return 1;
    }
    tarnix::MemTable table(tarnix::CountryFields());
    const std::size_t codeWidth = table.Fields()[0].width;
    const std::size_t nameWidth = table.Fields()[1].width;
    std::set<std::string> codes;
    int lineNo = 0;
    for (const std::string& line : *lines) {
        ++lineNo;
        if (line.empty()) continue;
        std::size_t blank = line.find(' ');
        std::string code = line.substr(0, blank);
        std::string name = blank == std::string::npos ? "" : line.substr(blank + 1);
        // Every entry must survive the table's field widths unchanged.
        bool digits = !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || code.size() > codeWidth || name.empty() || name.size() > nameWidth ||
            !codes.insert(code).second) {
            std::fprintf(stderr, "%s:%d: bad or duplicate entry: %s\n", argv[1], lineNo,
                         line.c_str());
            return 1;
        }
        table.AppendValues({code, name});
    }
    if (!tarnix::SaveTableFile(table, argv[2])) {
        std::fprintf(stderr, "make_country_dat: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
