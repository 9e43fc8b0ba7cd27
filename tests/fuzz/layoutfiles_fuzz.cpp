// Feeds arbitrary bytes to both layout file readers: as a screen file, and as the control lines
// of a layout template. What they read must survive a write and a second read unchanged.
#include "cards/layouttemplate.h"
#include "cards/screenfile.h"
#include "foundation/textfile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

QList<CardControl> ByName(QList<CardControl> controls)
{
    std::sort(controls.begin(), controls.end(),
              [](const CardControl& a, const CardControl& b) { return a.name < b.name; });
    return controls;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const ScreenFileContent read = DecodeScreen(bytes);
    Check((read.state == ScreenFileState::Unreadable) == read.controls.isEmpty());
    const ScreenFileContent again = DecodeScreen(EncodeScreen(read.controls));
    Check(ByName(again.controls) == ByName(read.controls));
    Check(read.controls.isEmpty() || again.state == ScreenFileState::Whole);

    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    for (const QString& text : DecodeWindows1252(bytes).split(lineEnd)) {
        LayoutLine line;
        if (!ParseLayoutLine(text, &line))
            continue;
        Check(line.kind > 0 && line.left >= 0 && line.top >= 0 && line.width >= 0 && line.height >= 0);
        LayoutLine back;
        Check(ParseLayoutLine(LayoutLineText(line), &back) && back == line);
    }
    return 0;
}
