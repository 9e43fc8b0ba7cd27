#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "shell/features.h"

class TDatabase;

// The automation interface other programs call on the session bus (word-processor macros, a
// time-registration program): its names, its members and the rules of its calls that need no
// window. The service itself is shell/windows/automationservice.

namespace Automation {

inline constexpr QLatin1StringView kServiceName("org.quillon.Quillon");
inline constexpr QLatin1StringView kObjectPath("/TSelk");
inline constexpr QLatin1StringView kInterface("org.quillon.ITSelk");

// The errors a call can answer.
inline constexpr QLatin1StringView kErrorNotAvailable("org.quillon.Error.NotAvailable");
inline constexpr QLatin1StringView kErrorBusy("org.quillon.Error.Busy");
inline constexpr QLatin1StringView kErrorFailed("org.quillon.Error.Failed");

// One member of the interface with its D-Bus signatures and when it may run.
struct Member
{
    QLatin1StringView name;
    QLatin1StringView in;       // signature of the arguments
    QLatin1StringView out;      // signature of the reply
    TFeature feature;           // the member works once this feature is built
    QLatin1StringView needs;    // what is missing until then, for the error's message
    bool refusedWhileBusy;      // it changes what the user sees, so never inside other work
};

// The six members, in the order of the interface's method table.
const QList<Member>& Members();
// nullptr for a name the interface lacks.
const Member* FindMember(const QString& name);

// The error message of a member that is not built yet.
QString NotAvailableMessage(const Member& member);

// Whether the administration holds a sales document with this identifier (F_ID).
bool DocumentExists(TDatabase& db, int facId);

// A contact identifier a call may look up: record identifiers start at 1.
bool IsContactId(int conId);

// The longest line text a call may pass: far above any real line record, far below what would
// make the comparison of every line with it costly.
constexpr int kMaxLineText = 64 * 1024;

// Whether AddRegTime's arguments can ever change a line: a finite Delta, a document
// identifier, and a line text with its "|" (one without can equal no line) of sane size.
bool RegTimeArgumentsValid(double delta, int facId, const QString& pLine);

// A line record from its first "|" on (the "|" included): the record without its quantity.
// A text without "|" is returned whole.
QString WithoutQuantity(const QString& lineText);
// What a document line is compared by: the record without its quantity and with its line
// identifier (field 12) emptied, so a client's copy of the line matches after a save gave the
// line a new identifier.
QString LineCompareKey(const QString& lineText);
// The index of the first line whose compare key equals the cut p_line, case-sensitively; -1
// when none does.
int FirstMatchingLine(const QStringList& lineTexts, const QString& pLine);

// The number in the general form: the shortest text of at most 15 significant digits, with
// the locale's decimal separator and no group separators ("2.25", "2.1", "3").
QString GeneralFloatText(double x);
// The quantity field after adding delta: the field read as a number (0 when empty or not a
// number) plus delta, in the general form. Empty when the sum is not finite.
std::optional<QString> AddToQuantity(const QString& quantityField, double delta);

} // namespace Automation
