#include "listcheck.h"

#include <gtest/gtest.h>

namespace {

struct CheckCase {
    std::string name;
    std::string bytes;
    std::vector<std::pair<std::size_t, std::string>> findings; // line and the start of its text
    std::size_t templates, seeEffect;
};

class ListCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(ListCheck, ReportsWhatTheLoaderWillDo)
{
    const auto& c = GetParam();
    const TListReport report = CheckSurgeList(c.bytes);
    std::vector<std::pair<std::size_t, std::string>> got;
    for (const auto& f : report.Findings) {
        const auto it = std::find_if(c.findings.begin(), c.findings.end(),
                                     [&](const auto& e) { return e.first == f.Line && f.Text.starts_with(e.second); });
        got.emplace_back(f.Line, it != c.findings.end() ? it->second : f.Text);
    }
    EXPECT_EQ(got, c.findings);
    EXPECT_EQ(report.Templates, c.templates);
    EXPECT_EQ(report.SeeEffect, c.seeEffect);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListCheck,
    testing::Values(
        CheckCase{"clean", "0001 %target% %caster%\r\n0002 Rain.\r\n", {}, 2, 1},
        CheckCase{"empty_file", "", {}, 0, 0},
        CheckCase{"short_line", "0001 A\r\n0002\r\n", {{2, "line of 4 characters gives an empty template"}}, 2, 2},
        CheckCase{"empty_line_between", "0001 A\r\n\r\n0003 B", {{2, "line of 0 characters"}}, 3, 3},
        CheckCase{"long_line", "0001 " + std::string(256, 'x'), {{1, "line of 261 characters is cut at 260"}}, 1, 1},
        CheckCase{"exactly_260_is_fine", "0001 " + std::string(255, 'x'), {}, 1, 1},
        CheckCase{"capital_placeholder", "0001 %Caster% waves\r\n",
                  {{1, "%Caster% is replaced like %caster%, but only the lower-case form counts"}}, 1, 1},
        CheckCase{"capital_objects_has_no_target_remark", "0001 %OBJECTS% %caster%\r\n",
                  {{1, "%OBJECTS% is replaced like %objects%"}}, 1, 0},
        CheckCase{"unknown_word", "0001 %foo% and 100% of %caster%\r\n", {{1, "%foo% is no placeholder"}}, 1, 0},
        CheckCase{"ctrl_z_with_lines_after", "0001 A\r\n\x1a" "0002 B\r\n", {{2, "Ctrl-Z ends the file here"}}, 1, 1},
        CheckCase{"ctrl_z_at_the_very_end_is_fine", "0001 A\r\n\x1a", {}, 1, 1},
        CheckCase{"ctrl_z_mid_line", "0001 A\x1a tail", {{1, "Ctrl-Z ends the file here"}}, 1, 1},
        CheckCase{"mixed_line_ends_reported_once", "0001 A\r\n0002 B\n0003 C\r0004 D\n",
                  {{2, "line ends in LF where the lines before end in CR LF"}}, 4, 4},
        CheckCase{"lf_only_is_not_mixed", "0001 A\n0002 B\n", {}, 2, 2}),
    [](const auto& info) { return info.param.name; });

} // namespace
