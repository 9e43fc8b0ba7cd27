/*
 * Holds the interface's member table and the call checks that need no window. FindMember looks a
 * called name up in the table built by Members. AddRegTime's arguments go first through
 * RegTimeArgumentsValid. FirstMatchingLine then picks the document line to change, comparing each
 * line's key with the cut pLine. AddToQuantity produces the new quantity text.
 */
#include "shell/automation.h"

#include <cmath>

#include "data/engine/engine_rows.h"
#include "foundation/numbers.h"
#include "foundation/records.h"

namespace Automation {

namespace {

// The field that LineCompareKey empties before comparing lines.
constexpr int kLineIdField = 12;

} // namespace

const QList<Member>& Members()
{
    // Built once on first call. FindMember hands out pointers into this list, which stay valid for
    // the rest of the run.
    static const QList<Member> members = {
        {QLatin1StringView("MergeWordDot"), QLatin1StringView("s"), QLatin1StringView("i"), TFeature::WordMerge,
         QLatin1StringView("the word-processor merge"), true},
        {QLatin1StringView("GetVeldNamen"), QLatin1StringView(""), QLatin1StringView("sss"), TFeature::WordMerge,
         QLatin1StringView("the word-processor merge's field lists"), false},
        {QLatin1StringView("StartCalender"), QLatin1StringView(""), QLatin1StringView("i"), TFeature::Calendar,
         QLatin1StringView("the calendar"), true},
        {QLatin1StringView("IsActive"), QLatin1StringView(""), QLatin1StringView("b"), TFeature::Contacts,
         QLatin1StringView("the main window"), false},
        {QLatin1StringView("AddRegTime"), QLatin1StringView("dis"), QLatin1StringView("b"), TFeature::SalesDocuments,
         QLatin1StringView("document editing"), true},
        {QLatin1StringView("LocateContact"), QLatin1StringView("i"), QLatin1StringView("b"), TFeature::Contacts,
         QLatin1StringView("the contacts module"), true},
    };
    return members;
}

const Member* FindMember(const QString& name)
{
    for (const Member& member : Members()) {
        // Exact, case-sensitive match. The first entry with the name wins.
        if (member.name == name)
            return &member;
    }
    return nullptr;
}

QString NotAvailableMessage(const Member& member)
{
    return QStringLiteral("%1 is not available: this version of Quillon is built without %2")
        .arg(member.name, member.needs);
}

bool DocumentExists(TDatabase& db, int facId)
{
    QVariantList values;
    // Only RowRead::Found counts as existing. Any other RowRead value gives false.
    return ReadFirstRow(db, QStringLiteral("SELECT 1 FROM factuur WHERE F_ID = ?"), {facId}, &values) == RowRead::Found;
}

bool IsContactId(int conId)
{
    return conId > 0;
}

bool RegTimeArgumentsValid(double delta, int facId, const QString& pLine)
{
    // The size test comes before contains, so an oversized text is rejected without being scanned.
    // isfinite rejects NaN and both infinities.
    return std::isfinite(delta) && facId > 0 && pLine.size() <= kMaxLineText && pLine.contains(QLatin1Char('|'));
}

QString WithoutQuantity(const QString& lineText)
{
    const qsizetype bar = lineText.indexOf(QLatin1Char('|'));
    // For "3|abc|x" the bar is at index 1, giving "|abc|x".
    return bar < 0 ? lineText : lineText.mid(bar);
}

QString LineCompareKey(const QString& lineText)
{
    return SetFieldOf(WithoutQuantity(lineText), kLineIdField, QString());
}

int FirstMatchingLine(const QStringList& lineTexts, const QString& pLine)
{
    const QString wanted = WithoutQuantity(pLine);
    for (int i = 0; i < lineTexts.size(); ++i) {
        if (LineCompareKey(lineTexts.at(i)) == wanted)
            return i;
    }
    return -1;
}

QString GeneralFloatText(double x)
{
    QString text = QString::number(x, 'g', 15);
    // QString::number always uses '.', so it is swapped for the configured separator. Large or
    // tiny values may come out in exponent form.
    text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}

std::optional<QString> AddToQuantity(const QString& quantityField, double delta)
{
    const double sum = FloatOrDefault(quantityField, 0.0) + delta;
    // Two finite numbers can still overflow, as 1e308 + 1e308 gives infinity, so the sum is
    // checked again.
    if (!std::isfinite(sum))
        return std::nullopt;
    return GeneralFloatText(sum);
}

} // namespace Automation
