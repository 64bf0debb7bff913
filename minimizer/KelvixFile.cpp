// kelvix's cluster file, read and written (see KelvixFile.h).
#include "minimizer/KelvixFile.h"

#include "minimizer/FortranFormat.h"
#include "minimizer/FreeFormatReader.h"
#include "minimizer/KelvixLimits.h"

namespace minimizer {

namespace {

constexpr int kTailLines = 8;

KelvixFileRead ended(ReadStatus status, const FreeFormatReader& reader)
{
    KelvixFileRead r;
    r.status = status == ReadStatus::kEndOfFile ? KelvixFileRead::kEndOfFile : KelvixFileRead::kUnreadable;
    if (r.status == KelvixFileRead::kUnreadable) {
        r.badToken = reader.badToken();
        r.badLine = reader.badLine();
    }
    return r;
}

}  // namespace

KelvixFileRead readKelvixFile(std::istream& in, KelvixFile& file)
{
    FreeFormatReader reader(in);
    long long flag = 0;
    ReadStatus status = reader.readInteger(file.coordinateCount);
    if (status == ReadStatus::kOk) status = reader.readReal(file.rangeParameter);
    if (status == ReadStatus::kOk) status = reader.readInteger(flag);
    if (status != ReadStatus::kOk) return ended(status, reader);

    // Checked before any coordinate is read, so nothing beyond the capacity is touched.
    if (file.coordinateCount < 0 || file.coordinateCount > kMaxCoordinates) {
        KelvixFileRead r;
        r.status = KelvixFileRead::kCountOutOfRange;
        return r;
    }
    const int n = static_cast<int>(file.coordinateCount);
    file.x.assign(static_cast<std::size_t>(n), 0.0);
    status = reader.readReals(file.x.data(), n);
    if (status != ReadStatus::kOk) return ended(status, reader);

    // Lines 1 to 4 go to slot A (the last one stays), 5 to 8 to slots B to E.
    std::string text;
    for (int line = 1; line <= kTailLines; ++line) {
        if (reader.readText(text, kTailSlotWidth) != ReadStatus::kOk) break;
        file.tailSlots[line <= 4 ? 0 : line - 4] = text;
    }
    return KelvixFileRead();
}

std::string kelvixFileText(const KelvixFile& file, const KelvixSummary& summary)
{
    const int coordinateCount = static_cast<int>(file.coordinateCount);
    const int particleCount = coordinateCount / 3;
    const double* x = file.x.data();
    std::string text;
    text.reserve(static_cast<std::size_t>(particleCount) * 40 + 600);
    text += " " + formatInteger(coordinateCount, 5) + "\n";
    // A range parameter outside -9.9..99.9 would not fit its 4 columns; it is written in
    // the width it needs, because asterisks could not be read back.
    text += " " + formatFixedWidened(file.rangeParameter, 4, 1) + "\n";
    text += " " + formatInteger(1, 5) + "\n";
    // Coordinates too wide for 12 columns are widened for the same reason.
    for (int i = 0; i < particleCount; ++i) {
        for (int k = 0; k < 3; ++k) text += formatFixedWidened(x[3 * i + k], 12, 8) + " ";
        text += "\n";
    }
    text += " PARTS " + formatInteger(particleCount, 5) + " OPT*=" + formatGeneral(summary.energy, 18, 10) +
            " INFO=" + formatInteger(summary.info, 1) + "\n";
    text += counterLines(summary.evalF, summary.evalGradF);
    for (int k = 0; k < 5; ++k) {
        std::string slot = file.tailSlots[k].substr(0, kTailSlotWidth);
        slot.resize(kTailSlotWidth, ' ');
        text += slot + "\n";
    }
    return text;
}

}  // namespace minimizer
