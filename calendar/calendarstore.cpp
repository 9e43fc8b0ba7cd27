/*
 * Reads and writes the shared calendar table through TDatabase with hand-built SQL. AppointmentOf
 * turns each row into a TAppointment and ValuesOf turns one back into values, both in the column
 * order of kColumns. Reads go through Select or ForEachRow; they record a failure in m_error via
 * Fail and still return whatever they collected. Multi-step writes open a transaction with
 * Transaction, run Write, then either Commit or m_db.Rollback. AddAll also draws identifiers with
 * NextIdentifier and stores the counter before committing. DueReminders creates the partial index
 * on its first call, then reads the pending rows and sorts them in memory.
 */
#include "calendar/calendarstore.h"

#include <functional>

#include "calendar/calendartime.h"
#include "data/counters.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"

#include <algorithm>
#include <tuple>

namespace {

// Every statement here names the table with its schema, so it reaches the attached shared database
// whatever the connection's main database is.
const QString kTable = QStringLiteral("shared.Calendar");
// The order of these thirteen columns is the order AppointmentOf reads by position and the order
// Insert's values follow (id, then ValuesOf's twelve).
const QString kColumns = QStringLiteral(
    "cal_id, cal_date, cal_time, cal_Subject, Cal_Message, cal_remind, cal_show, Cal_Displayed, cal_cnr, "
    "Cal_contact, CAL_ADMIN, CAL_PERYEAR, CAL_EVENT");
// The leading space lets Select append it straight after the table or the WHERE clause. The
// trailing cal_id gives appointments at the same date and time a stable order.
const QString kDateOrder = QStringLiteral(" ORDER BY cal_date, cal_time, cal_id");
// The pending reminders. The same two conditions define the partial index, so SQLite reads
// only the pending rows, however large the table grows.
const QString kPending = QStringLiteral("cal_remind = 1 AND COALESCE(Cal_Displayed, 0) = 0");

// Both AddAll and its counter update use this source, so the identifier read and the one stored
// back refer to the same counter.
TIdentifierSource CalendarIdentifiers()
{
    // The key keeps the old file name of the table, as every administration's admin.ini has it.
    return {QStringLiteral("shared"), QStringLiteral("Calendar"), QStringLiteral("cal_id"),
            QStringLiteral("Calendar.dbID")};
}

// An invalid date becomes null rather than an empty string, so it matches no `cal_date = ?`
// condition.
QVariant DateValue(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

// Seconds are always written, which TimeOf reads first; the shorter form is only a fallback when
// reading.
QVariant TimeValue(const QTime& time)
{
    return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : QVariant();
}

QVariant TextValue(const QString& text)
{
    // The engine keeps an empty text as null.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Zero is written as null, and null reads back as 0 through toLongLong, so 0 survives the round
// trip as "no contact" or "no list".
QVariant NumberValue(qint64 number)
{
    return number == 0 ? QVariant() : QVariant(number);
}

// A string counts as true only for "TRUE" in any case or "1": "true" gives true, "yes" or "0" give
// false. Any other type is true when nonzero.
bool BoolOf(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
               || value.toString() == QLatin1String("1");
    return value.toLongLong() != 0;
}

// Stored times with or without seconds are accepted: "09:30" fails the first format and parses
// with the second. Text that fits neither gives an invalid QTime.
QTime TimeOf(const QVariant& value)
{
    const QString text = value.toString();
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    return time;
}

// Positions follow kColumns. Only the first ten characters of cal_date are parsed, so a value with
// a time part after the date still yields its day.
TAppointment AppointmentOf(const QVariantList& row)
{
    TAppointment a;
    a.id = row.at(0).toLongLong();
    a.date = QDate::fromString(row.at(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    a.time = TimeOf(row.at(2));
    a.subject = row.at(3).toString();
    a.message = row.at(4).toString();
    a.remind = BoolOf(row.at(5));
    a.show = row.at(6).toDouble();
    a.displayed = BoolOf(row.at(7));
    a.contactNumber = row.at(8).toLongLong();
    a.contactName = row.at(9).toString();
    a.administration = row.at(10).toString();
    a.perYear = BoolOf(row.at(11));
    a.eventList = row.at(12).toLongLong();
    return a;
}

// Twelve values, every column but cal_id. Insert puts the id in front and Save appends it for the
// WHERE clause, so the order here must match both statements' column lists.
QVariantList ValuesOf(const TAppointment& a)
{
    return {DateValue(a.date),
            TimeValue(a.time),
            TextValue(a.subject),
            TextValue(a.message.left(kMessageLimit)),
            a.remind ? 1 : 0,
            a.show,
            a.displayed ? 1 : 0,
            NumberValue(a.contactNumber),
            TextValue(a.contactName),
            TextValue(a.administration),
            a.perYear ? 1 : 0,
            NumberValue(a.eventList)};
}

// One placeholder per id: three ids give "?,?,?". IdValues supplies the binds in the same order.
// Callers return early on an empty list, which would give "IN ()".
QString IdList(const QList<qint64>& ids)
{
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

QVariantList IdValues(const QList<qint64>& ids)
{
    QVariantList values;
    for (qint64 id : ids)
        values << id;
    return values;
}

} // namespace

TCalendarStore::TCalendarStore(TDatabase& db, const QString& administration, const QString& adminIni)
    : m_db(db), m_administration(administration), m_adminIni(adminIni)
{
}

// Keeps only the latest reason, never cleared on success. It returns false so callers can write
// `return Fail(...)` or `ok || Fail(...)`.
bool TCalendarStore::Fail(const QString& reason)
{
    m_error = reason;
    return false;
}

bool TCalendarStore::Prepare()
{
    QString error;
    // The index condition is kPending itself, the text DueCheckSql uses. That identity lets SQLite
    // pick the partial index for the reminder check.
    if (!m_db.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS shared.Calendar_indDue ON Calendar (cal_show) WHERE ")
                       + kPending,
                   {}, &error))
        return Fail(error);
    // Set only on success here. DueReminders sets the flag itself before calling, so a failure is
    // not retried.
    m_prepared = true;
    return true;
}

QList<TAppointment> TCalendarStore::Select(const QString& where, const QVariantList& binds, const QString& order)
{
    QList<TAppointment> result;
    QString error;
    // An empty order falls back to kDateOrder, so a caller's order must bring its own leading
    // space.
    const QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM ") + kTable
                        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
                        + (order.isEmpty() ? kDateOrder : order);
    // On failure the rows already appended are still returned, with LastError set.
    if (!ForEachRow(m_db, sql, binds, [&](const QVariantList& row) { result.append(AppointmentOf(row)); }, &error))
        Fail(error);
    return result;
}

QList<TAppointment> TCalendarStore::OnDay(const QDate& day)
{
    return Select(QStringLiteral("cal_date = ?"), {DateValue(day)});
}

QList<TAppointment> TCalendarStore::Between(const QDate& first, const QDate& last)
{
    return Select(QStringLiteral("cal_date BETWEEN ? AND ?"), {DateValue(first), DateValue(last)});
}

QList<QDate> TCalendarStore::DaysWithAppointments(const QDate& first, const QDate& last)
{
    QList<QDate> days;
    QString error;
    const QString sql = QStringLiteral("SELECT DISTINCT cal_date FROM ") + kTable
                        + QStringLiteral(" WHERE cal_date BETWEEN ? AND ? ORDER BY cal_date");
    if (!ForEachRow(m_db, sql, {DateValue(first), DateValue(last)},
                    [&](const QVariantList& row) {
                        // Rows whose date does not parse are dropped, not returned as invalid
                        // dates.
                        const QDate day = QDate::fromString(row.at(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
                        if (day.isValid())
                            days.append(day);
                    },
                    &error))
        Fail(error);
    return days;
}

std::optional<TAppointment> TCalendarStore::Find(qint64 id)
{
    // Goes through Select, so a missing id gives an empty list and nullopt. When several rows
    // match, the first in date order is taken.
    const QList<TAppointment> found = Select(QStringLiteral("cal_id = ?"), {id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool TCalendarStore::Exists(const QDate& date, const QTime& time, const QString& subject)
{
    QString error;
    // `IS` compares nulls as equal, so an empty subject, stored as null by TextValue, matches a
    // stored null subject where `=` would match nothing.
    const QVariant found = m_db.Scalar(QStringLiteral("SELECT 1 FROM ") + kTable
                                           + QStringLiteral(" WHERE cal_date = ? AND cal_time = ? AND cal_Subject IS ?"),
                                       {DateValue(date), TimeValue(time), TextValue(subject)}, &error);
    if (!error.isEmpty())
        Fail(error);
    // A query error also sets LastError, and the result then counts as not found only when no
    // non-null value came back.
    return found.isValid() && !found.isNull();
}

bool TCalendarStore::HasEventList(qint64 number)
{
    const QVariant found = m_db.Scalar(QStringLiteral("SELECT 1 FROM ") + kTable
                                       + QStringLiteral(" WHERE CAL_EVENT = ? LIMIT 1"), {number});
    return found.isValid() && !found.isNull();
}

int TCalendarStore::Count()
{
    return m_db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + kTable).toInt();
}

QString TCalendarStore::DueCheckSql(TDueCheck check)
{
    // No ORDER BY: with one the planner may walk the date index through the whole table to
    // spare a sort, where the partial index reads only the pending rows. They are sorted here.
    return QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM ") + kTable + QStringLiteral(" WHERE ") + kPending
           + (check == TDueCheck::Timer ? QStringLiteral(" AND cal_show <= ?") : QString());
}

QList<TAppointment> TCalendarStore::DueReminders(const QDateTime& now, TDueCheck check)
{
    // Without its index the check would read the whole table on every tick. Tried once: a
    // file that cannot take it is still checked, if slower.
    if (!m_prepared) {
        // Marked before the attempt, so a file that refuses the index is not asked again on every
        // tick.
        m_prepared = true;
        Prepare();
    }
    QList<TAppointment> due;
    QString error;
    // The current moment in calendar days, compared with cal_show: a row is due when its stored
    // moment is not later than now.
    const QVariantList binds = check == TDueCheck::Timer ? QVariantList{CalendarDays(now)} : QVariantList{};
    if (!ForEachRow(m_db, DueCheckSql(check), binds, [&](const QVariantList& row) { due.append(AppointmentOf(row)); },
                    &error))
        Fail(error);
    // Sorts by the same keys as kDateOrder, since the statement has no ORDER BY.
    std::sort(due.begin(), due.end(), [](const TAppointment& a, const TAppointment& b) {
        return std::tie(a.date, a.time, a.id) < std::tie(b.date, b.time, b.id);
    });
    return due;
}

bool TCalendarStore::Transaction()
{
    if (!m_db.Transaction())
        return Fail(QStringLiteral("the calendar is in use by another session"));
    return true;
}

bool TCalendarStore::Commit()
{
    if (!m_db.Commit())
        return Fail(QStringLiteral("the calendar could not be written"));
    return true;
}

bool TCalendarStore::Write(const QString& sql, const QVariantList& binds, int* changed)
{
    QString error;
    // changed, when given, receives the number of rows the statement touched; Save and
    // RemoveEventList rely on it.
    if (!m_db.Exec(sql, binds, &error, changed))
        return Fail(error);
    return true;
}

bool TCalendarStore::Insert(TAppointment& appointment, qint64 id)
{
    QVariantList values{id};
    values += ValuesOf(appointment);
    if (!Write(QStringLiteral("INSERT INTO ") + kTable + QStringLiteral(" (") + kColumns
                   + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               values))
        return false;
    // The id is set only after the insert succeeds, so a failed insert leaves the appointment as
    // it was.
    appointment.id = id;
    return true;
}

bool TCalendarStore::Add(TAppointment& appointment)
{
    // One appointment goes through AddAll, so identifier handling and the counter update live in
    // one place.
    QList<TAppointment> one{appointment};
    if (!AddAll(one))
        return false;
    appointment.id = one.first().id;
    return true;
}

bool TCalendarStore::AddAll(QList<TAppointment>& appointments)
{
    // Nothing to store: no transaction is opened and no identifier is used.
    if (appointments.isEmpty())
        return true;
    if (!Transaction())
        return false;
    // Under the write lock: no other program can take an identifier until this commits.
    const TIdentifierSource source = CalendarIdentifiers();
    QString error;
    // A result of zero or less means failure; Fail returns false, which stops the loop before any
    // insert.
    qint64 next = NextIdentifier(&m_db, source, true, m_adminIni, &error);
    bool ok = next > 0 || Fail(error);
    QList<qint64> ids;
    for (int i = 0; ok && i < appointments.size(); ++i) {
        // Inserts a copy, so the caller's list keeps its old ids if anything later rolls back.
        TAppointment copy = appointments.at(i);
        ok = Insert(copy, next);
        ids << next++;
    }
    // The counter records the last id used: with next 41 and three appointments the ids are 41,
    // 42, 43, and 43 is stored.
    ok = ok && (StoreIdentifierCounter(&m_db, source, next - 1, m_adminIni) || Fail(QStringLiteral("counter")));
    if (!ok) {
        m_db.Rollback();
        return false;
    }
    if (!Commit())
        return false;
    // Ids reach the caller only after a successful commit.
    for (int i = 0; i < appointments.size(); ++i)
        appointments[i].id = ids.at(i);
    return true;
}

TSaveOutcome TCalendarStore::Save(TAppointment& appointment)
{
    // An existing id is first updated in place, in its own transaction.
    if (appointment.id > 0) {
        if (!Transaction())
            return TSaveOutcome::Failed;
        QVariantList values = ValuesOf(appointment);
        values << appointment.id;
        int changed = 0;
        const bool ok = Write(QStringLiteral("UPDATE ") + kTable
                                  + QStringLiteral(" SET cal_date = ?, cal_time = ?, cal_Subject = ?, Cal_Message = ?, "
                                                   "cal_remind = ?, cal_show = ?, Cal_Displayed = ?, cal_cnr = ?, "
                                                   "Cal_contact = ?, CAL_ADMIN = ?, CAL_PERYEAR = ?, CAL_EVENT = ? "
                                                   "WHERE cal_id = ?"),
                              values, &changed);
        if (!ok) {
            m_db.Rollback();
            return TSaveOutcome::Failed;
        }
        // No changed row means another session deleted it. That transaction is rolled back and the
        // appointment is added as new below.
        if (changed > 0)
            return Commit() ? TSaveOutcome::Updated : TSaveOutcome::Failed;
        m_db.Rollback();
    }
    // Gone (deleted by another user) or new: never written over another record.
    const bool wasStored = appointment.id > 0;
    if (!Add(appointment))
        return TSaveOutcome::Failed;
    return wasStored ? TSaveOutcome::AddedAsNew : TSaveOutcome::Added;
}

bool TCalendarStore::Remove(qint64 id)
{
    // Deleting an id that is already gone still succeeds, because the changed count is not
    // checked.
    return Write(QStringLiteral("DELETE FROM ") + kTable + QStringLiteral(" WHERE cal_id = ?"), {id});
}

int TCalendarStore::RemoveEventList(qint64 number)
{
    // ValuesOf stores list number 0 as null, so number 0 means no list and nothing is deleted.
    if (number == 0)
        return 0;
    int changed = 0;
    if (!Write(QStringLiteral("DELETE FROM ") + kTable + QStringLiteral(" WHERE CAL_EVENT = ?"), {number}, &changed))
        return -1;
    return changed;
}

bool TCalendarStore::RewriteMoment(qint64 id, const std::function<void(TAppointment&)>& change)
{
    if (!Transaction())
        return false;
    // Read under the lock, so the change starts from what is stored now.
    std::optional<TAppointment> stored = Find(id);
    if (!stored) {
        m_db.Rollback();
        return Fail(QStringLiteral("appointment %1 no longer exists").arg(id));
    }
    change(*stored);
    // Only the moment, shown flag and subject are written back; the message, contact and other
    // fields keep what other sessions stored.
    const bool ok = Write(QStringLiteral("UPDATE ") + kTable
                              + QStringLiteral(" SET cal_date = ?, cal_time = ?, cal_show = ?, Cal_Displayed = ?, "
                                               "cal_Subject = ? WHERE cal_id = ?"),
                          {DateValue(stored->date), TimeValue(stored->time), stored->show, stored->displayed ? 1 : 0,
                           TextValue(stored->subject), id});
    if (!ok) {
        m_db.Rollback();
        return false;
    }
    return Commit();
}

bool TCalendarStore::Move(qint64 id, const QDateTime& to, const QDateTime& now)
{
    return RewriteMoment(id, [&](TAppointment& stored) { MoveAppointment(stored, to, now); });
}

bool TCalendarStore::Retype(qint64 id, const QString& text, const QDateTime& now)
{
    return RewriteMoment(id, [&](TAppointment& stored) {
        stored.subject = text;
        QTime typed;
        // Only hour and minute are compared, so retyping the same time changes the subject alone.
        // A different time moves the appointment on its own date.
        if (LeadingTime(text, &typed) && typed != QTime(stored.time.hour(), stored.time.minute()))
            MoveAppointment(stored, QDateTime(stored.date, typed), now);
    });
}

bool TCalendarStore::SwitchReminderOff(qint64 id)
{
    // A single statement without an explicit transaction; only this column changes.
    return Write(QStringLiteral("UPDATE ") + kTable + QStringLiteral(" SET cal_remind = 0 WHERE cal_id = ?"), {id});
}

bool TCalendarStore::SetMessage(qint64 id, const QString& message)
{
    // Cut to the same limit ValuesOf applies, so both paths store messages alike.
    return Write(QStringLiteral("UPDATE ") + kTable + QStringLiteral(" SET Cal_Message = ? WHERE cal_id = ?"),
                 {TextValue(message.left(kMessageLimit)), id});
}

bool TCalendarStore::MarkShown(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return true;
    // Setting the shown flag takes these rows out of kPending, so neither check lists them again.
    return Write(QStringLiteral("UPDATE ") + kTable + QStringLiteral(" SET Cal_Displayed = 1 WHERE cal_id IN (")
                     + IdList(ids) + QLatin1Char(')'),
                 IdValues(ids));
}

bool TCalendarStore::Postpone(const QList<qint64>& ids, const QDateTime& now)
{
    if (ids.isEmpty())
        return true;
    // One reminder moment for all ids, bound first to match the SET placeholder before the IN
    // list.
    QVariantList binds{CalendarDays(now) + kPostponeDays};
    binds += IdValues(ids);
    return Write(QStringLiteral("UPDATE ") + kTable + QStringLiteral(" SET cal_show = ? WHERE cal_id IN (")
                     + IdList(ids) + QLatin1Char(')'),
                 binds);
}

qint64 TCalendarStore::OwnContact(const TAppointment& appointment) const
{
    // The comparison ignores case, and an empty administration counts as the open one.
    if (appointment.administration.isEmpty()
        || appointment.administration.compare(m_administration, Qt::CaseInsensitive) == 0)
        return appointment.contactNumber;
    return 0;
}

TAppointment AppointmentFromTypedText(const QString& text, const QDate& date, int slotHour, const QString& message,
                                      const QDateTime& now)
{
    TAppointment a;
    a.subject = text;
    a.date = date;
    // Without a leading time in the text the slot's whole hour is used, e.g. slot 14 gives 14:00.
    if (!LeadingTime(text, &a.time))
        a.time = QTime(slotHour, 0);
    a.message = message;
    a.remind = true;
    const QDateTime reminder = a.Moment().addSecs(-LeadSeconds(3));
    a.SetReminderMoment(reminder);
    // When the reminder moment is already past, it counts as shown and does not pop up at once.
    a.displayed = reminder < now;
    return a;
}

void MoveAppointment(TAppointment& appointment, const QDateTime& to, const QDateTime& now)
{
    // In calendar days, not seconds: a move across a clock change keeps the reminder's lead.
    appointment.show += CalendarDays(to) - CalendarDays(appointment.Moment());
    appointment.date = to.date();
    appointment.time = to.time();
    // A target equal to now counts as not in the future, so its reminder is treated as shown.
    appointment.displayed = !(to > now);
    appointment.subject = ReplaceLeadingTime(appointment.subject, to.time());
}
