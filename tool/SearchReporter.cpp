// clustertool search's console reporter (see SearchReporter.h).
#include "tool/SearchReporter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clusterlab/Files.h"
#include "tool/ToolOptions.h"

namespace {

using clusterlab::formatEnergy;

const tool::Report kReport{"search"};

// A span of time in the status line: seconds with a tenth below a minute, else minutes,
// hours and days with their seconds ("59.9 s", "12m05s", "3h02m10s", "2d04h00m").
std::string durationText(double seconds)
{
    char b[48];
    // The negated test also catches NaN, for which every comparison is false; it is shown as "0.0
    // s", like a negative span.
    if (!(seconds >= 0.0)) seconds = 0.0;
    // From 59.95 on, "%.1f" would round up to "60.0 s". So 59.94 still prints as "59.9 s", while
    // 59.96 goes on to the whole seconds and prints as "1m00s".
    if (seconds < 59.95) {
        std::snprintf(b, sizeof b, "%.1f s", seconds);
        return b;
    }
    // Rounded once, before the split, so that a carry reaches all the units: 3599.7 becomes 3600
    // and prints as "1h00m00s", not "59m60s".
    const long long whole = static_cast<long long>(seconds + 0.5);
    const long long d = whole / 86400, h = whole / 3600 % 24, m = whole / 60 % 60, sec = whole % 60;
    if (d > 0)
        std::snprintf(b, sizeof b, "%lldd%02lldh%02lldm", d, h, m);
    else if (h > 0)
        std::snprintf(b, sizeof b, "%lldh%02lldm%02llds", h, m, sec);
    else
        std::snprintf(b, sizeof b, "%lldm%02llds", m, sec);
    return b;
}

// Formats as printf does and returns a string; text beyond 255 characters is cut off. The callers
// here pass it numbers only and join strings of open length with + instead.
std::string printed(const char* format, ...)
{
    char b[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(b, sizeof b, format, args);
    va_end(args);
    return b;
}

}  // namespace

// Works in three steps: it collects the fields in display order, marks by weight those that fit,
// and joins the marked ones in display order again. Weight therefore decides what is shown, never
// where it stands.
std::string statusLine(const clusterlab::SizeStatus& s, int columns)
{
    // The fields in the order shown, each with its weight (0 the most telling): when the
    // terminal is too narrow for all, the lighter ones are left out.
    struct Field {
        std::string text;
        int weight;
        const char* before = "  ";   // what parts it from the field it follows
    };
    std::vector<Field> fields;
    fields.push_back({printed("%d (%d of %d)", s.n, s.index, s.count), 0});
    // The time left is held at 0, since a run can pass its budget a little: 30.4 s used of 30
    // reads "30.4 s used, 0.0 s left". The steps below are held the same way.
    if (s.budgetSeconds > 0)
        fields.push_back({durationText(s.runSeconds) + " used, " +
                              durationText(std::max(0.0, s.budgetSeconds - s.runSeconds)) + " left",
                          3});
    if (s.budgetSteps > 0)
        fields.push_back({printed("%ld steps, %ld left", s.steps, std::max(0L, s.budgetSteps - s.steps)), 3});
    // Without a budget exactly one of these takes its place; a round goes before a target when
    // both are set.
    if (s.budgetSeconds <= 0 && s.budgetSteps <= 0) {
        if (s.round > 0)
            fields.push_back({printed("round %d", s.round), 3});
        else if (s.hasTarget)
            fields.push_back({printed("until %.6f", s.target), 3});
        else
            fields.push_back({"until Ctrl-C", 3});
    }
    fields.push_back({"best " + formatEnergy(s.best), 1});
    // An energy of 0 means that nothing was found, so there is no moment to show. The single blank
    // ties this field to the best before it.
    if (s.improved && s.best < 0.0)
        fields.push_back({"at " + durationText(s.improvedSeconds) + printed(", step %ld", s.improvedStep), 2, " "});
    fields.push_back({"table " + formatEnergy(s.table), 5});
    fields.push_back({printed("%.0f quenches/s", s.quenchesPerSecond), 4});
    // With a step budget the count already stands in the budget's field.
    if (s.budgetSteps <= 0) fields.push_back({printed("steps %ld", s.steps), 6});
    fields.push_back({"searched " + durationText(s.seconds), 7});

    // The most telling fields that fit in columns - 1, with what parts them.
    std::vector<bool> shown(fields.size(), columns <= 0);
    if (columns > 0) {
        std::size_t length = 0;
        // A field that does not fit is passed over and lighter ones are still tried. For the line
        // shown in the header at 90 columns the limit is 89: size, best, its moment and the budget
        // take 74; the quench rate (91) and the table (93) are too long, but the steps (86) go in.
        // The bound 7 has to follow the largest weight above, or a heavier field would be missing
        // at every known width.
        for (int weight = 0; weight <= 7; ++weight)
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (fields[k].weight != weight) continue;
                // The size comes first and is always shown, so the length counted here, parting
                // blanks included, is the length of the joined line.
                const std::size_t more = fields[k].text.size() + (length > 0 ? std::strlen(fields[k].before) : 0);
                if (weight == 0 || length + more <= static_cast<std::size_t>(columns - 1)) {
                    shown[k] = true;
                    length += more;
                }
            }
    }
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (shown[k]) line += (line.empty() ? "" : fields[k].before) + fields[k].text;
    return line;
}

// Redraws the line in place: "\r" goes back to its start and no newline follows. Whatever else
// writes to the terminal must therefore end the line first and set statusLength_ to 0, or the next
// call would pad for a line that is no longer there.
void ConsoleSearchReporter::status(const clusterlab::SizeStatus& s)
{
    const int columns = clusterlab::terminalColumns(stderr);
    std::string line = statusLine(s, columns);
    // Blanks over what a longer line before left, within the terminal's width.
    std::size_t cover = statusLength_;
    // The window may have become narrower since the last call; blanks up to the old length would
    // then wrap, and "\r" would return to the wrong row.
    if (columns > 0) cover = std::min(cover, static_cast<std::size_t>(columns - 1));
    // Taken before the padding, so the blanks do not count as text to cover next time: after lines
    // of 80 and 70 characters, one of 60 gets 10 blanks, not 20.
    statusLength_ = line.size();
    if (line.size() < cover) line.append(cover - line.size(), ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
}

// Draws the size's final figures once more and ends the line, so they stay on the screen while the
// next size starts on a fresh one.
void ConsoleSearchReporter::sizeEnded(const clusterlab::SizeStatus& s)
{
    if (!terminal_) return;
    status(s);
    std::fputc('\n', stderr);
    statusLength_ = 0;
}

void ConsoleSearchReporter::recorded(int n, double energy, double previous, long steps, double seconds)
{
    if (terminal_) return;   // the status line shows it
    std::fprintf(stderr, "search %d: new best %.6f recorded (table had %s) after %ld steps, %.1f s\n", n, energy,
                 formatEnergy(previous).c_str(), steps, seconds);
    std::fflush(stderr);
}

// Energies are negative and lower is better, so the margin is reference - energy: -173.93 against
// -173.92 prints 0.010000. On a terminal the leading newline leaves the status line standing above
// the message.
void ConsoleSearchReporter::belowReference(int n, double energy, double reference)
{
    std::fprintf(stderr, "%ssearch %d: NEW RECORD %.6f, %.6f below the reference %.6f\n", terminal_ ? "\n" : "", n,
                 energy, reference - energy, reference);
    statusLength_ = 0;   // the status line was ended: the next one starts afresh
    std::fflush(stderr);
}

void ConsoleSearchReporter::problem(int n, const std::string& what)
{
    // Size 0 marks a problem that belongs to no single size. The exit status that failure()
    // returns is dropped, as an observer only reports.
    if (n == 0) {
        kReport.failure(what);
        return;
    }
    // During a size's search the line starts below its status line.
    std::fprintf(stderr, "%sclustertool search: %d: %s\n", terminal_ ? "\n" : "", n, what.c_str());
    statusLength_ = 0;
    std::fflush(stderr);
}

// The header goes out once, before the first row. Header and rows get the same campaign_, which
// keeps their columns in step, and the flush lets a reader on a pipe see each row as its size
// ends.
void ConsoleSearchReporter::summary(const clusterlab::SizeSummary& s)
{
    if (!headerShown_) std::printf("%s\n", clusterlab::summaryHeader(campaign_).c_str());
    headerShown_ = true;
    std::printf("%s\n", clusterlab::summaryLine(s, campaign_).c_str());
    std::fflush(stdout);
}

void ConsoleSearchReporter::passRecorded(int n, double energy, const std::string& source)
{
    std::fprintf(stderr, "%ssearch %d: new best %.6f recorded by the table pass, %s\n", terminal_ ? "\n" : "", n,
                 energy, source.c_str());
    statusLength_ = 0;
    std::fflush(stderr);
}

void ConsoleSearchReporter::passEnded(int first, int last, int rounds, int records, double seconds)
{
    std::fprintf(stderr, "table pass %d-%d: %d round%s, %d record%s, %.1f s\n", first, last, rounds,
                 rounds == 1 ? "" : "s", records, records == 1 ? "" : "s", seconds);
    std::fflush(stderr);
}

// With rounds at 0 there is no round to name; otherwise rounds also serves as the number of the
// round in which the signal came.
void ConsoleSearchReporter::passStopped(int first, int last, int rounds, int records, double seconds, int signal)
{
    // The closing line of a pass, saying that the stop signal ended it.
    if (rounds == 0)
        std::fprintf(stderr, "%stable pass %d-%d: stopped by signal %d before it began\n", terminal_ ? "\n" : "", first,
                     last, signal);
    else
        std::fprintf(stderr, "table pass %d-%d: stopped by signal %d in round %d, %d record%s, %.1f s\n", first, last,
                     signal, rounds, records, records == 1 ? "" : "s", seconds);
    statusLength_ = 0;
    std::fflush(stderr);
}

// The pass's result goes to standard output beside the size summaries, while its progress lines go
// to standard error.
void ConsoleSearchReporter::passSummary(int n, double energy, const std::string& source)
{
    std::printf("pass %d %s %s\n", n, formatEnergy(energy).c_str(), source.c_str());
    std::fflush(stdout);
}

void ConsoleSearchReporter::roundPlanned(int round, const clusterlab::SearchRound& plan)
{
    // "round 2: 5 sizes, 3.2 s (pair rule 2, table pass 3, improved 1)": how many sizes
    // were chosen for each reason.
    std::vector<std::pair<std::string, int>> counts;
    // A size chosen for several reasons counts under each, so the numbers can add up to more than
    // the sizes: 2 + 3 + 1 for 5 sizes in the example. The plain search through a vector keeps the
    // reasons in the order they first appear.
    for (const clusterlab::RoundShare& share : plan.shares)
        for (const std::string& word : share.reasons) {
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == word; });
            if (it == counts.end()) counts.emplace_back(word, 1);
            else ++it->second;
        }
    std::string why;
    for (const auto& c : counts) why += (why.empty() ? "" : ", ") + c.first + " " + std::to_string(c.second);
    // Tests the length and not terminal_: between sizes the status line has already been ended,
    // and a newline would leave an empty row.
    std::fprintf(stderr, "%sround %d: %zu size%s, %.1f s (%s)\n", statusLength_ > 0 ? "\n" : "", round,
                 plan.shares.size(), plan.shares.size() == 1 ? "" : "s", plan.seconds, why.c_str());
    statusLength_ = 0;
    std::fflush(stderr);
}
