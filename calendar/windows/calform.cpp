/*
 * Implements the calendar module's main form. On the left is the month view, where days are
 * chosen; on the right is the day grid with a message panel below it. Rebuild is the central
 * refresh: it reads the store for the chosen days, lays out the grid, sets the day rings and shows
 * the details of the current cell. Grid signals lead to actions on the store, each followed by a
 * Rebuild or by putting the changed item back into the grid. Two event filters connect the month
 * view's drag and drop and the message panel's focus loss to the store. Enter runs once, on first
 * show, and sets the initial selection; the destructor saves it.
 */
#include "calendar/windows/calform.h"

#include "calendar/calendarstore.h"
#include "calendar/calprint.h"
#include "calendar/daydetails.h"
#include "calendar/daylayout.h"
#include "calendar/windows/daygrid.h"
#include "calendar/windows/eventsdialog.h"
#include "calendar/windows/messageedit.h"
#include "calendar/windows/monthview.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QColor kTodayRing(174, 174, 255);

} // namespace

TfrmCal::TfrmCal(TCalendarStore& store, const QString& dataFolder, QWidget* parent)
    : QWidget(parent), m_store(store), m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("frmCal"));
    // The data folder is joined to the file name without a separator, so it must already end with
    // one.
    m_look = ReadCalendarLook(m_dataFolder + QStringLiteral("ovra.ini"));

    m_monthView = new tCalenderMatrix(this);
    m_monthView->setObjectName(QStringLiteral("Calender"));
    m_monthView->setAcceptDrops(true);
    m_monthView->installEventFilter(this);
    QPalette monthPalette = m_monthView->palette();
    monthPalette.setColor(QPalette::Base, m_look.monthBackground);
    m_monthView->setPalette(monthPalette);

    m_grid = new TDayGrid(this);
    m_grid->SetLook(m_look);

    m_messagePanel = new QGroupBox(Translate(NL("Boodschap")), this);
    m_message = new TMessageEdit(m_messagePanel);
    m_message->setObjectName(QStringLiteral("MemoMessage"));
    m_message->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(m_messagePanel);
    panelLayout->addWidget(m_message);
    m_messagePanel->setVisible(m_look.messagePanel);
    m_messagePanel->setMaximumHeight(120);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_grid, 1);
    rightLayout->addWidget(m_messagePanel);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_monthView);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_monthView, &tMatrix::changed, this, &TfrmCal::Rebuild);
    connect(m_monthView, &tMatrix::rangeChanged, this,
            [this] { MarkRange(m_monthView->LastShownDate(), m_monthView->FirstShownDate()); });
    connect(m_grid, &TDayGrid::currentCellChanged, this, &TfrmCal::ShowDetails);
    connect(m_grid, &TDayGrid::textCommitted, this, &TfrmCal::OnTextCommitted);
    connect(m_grid, &TDayGrid::insertRequested, this, &TfrmCal::AddAppointment);
    connect(m_grid, &TDayGrid::deleteRequested, this, &TfrmCal::DeleteAppointment);
    connect(m_grid, &TDayGrid::reminderOffRequested, this, &TfrmCal::SwitchReminderOff);
    connect(m_grid, &TDayGrid::openRequested, this, &TfrmCal::EditAppointment);
    connect(m_grid, &TDayGrid::appointmentDropped, this, &TfrmCal::DropOnCell);
}

TfrmCal::~TfrmCal()
{
    // Finishing the grid edit first lets a typed text reach the store before the form is
    // destroyed.
    m_grid->FinishEditing();
    // A message being typed is kept: leaving the module need not move the focus first.
    StoreMessage();
    // A form that was never shown did not load the chosen days, so it does not overwrite the saved
    // file.
    if (m_entered)
        WriteChosenDays(ChosenDaysFile(m_dataFolder), ChosenDays());
}

void TfrmCal::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_entered)
        Enter();
}

void TfrmCal::Enter()
{
    m_entered = true;
    const QString ovraIni = m_dataFolder + QStringLiteral("ovra.ini");
    // The question is asked only on the very first entry; the entry is marked before asking, so a
    // cancel still counts.
    if (IsFirstCalendarEntry(ovraIni)) {
        MarkCalendarEntered(ovraIni);
        if (Ask(NL("De kalender kan u op de hoogte houden van verschillende evenementen. Wilt u kiezen welke "
                   "evenementen in de kalender moeten komen ?"))
            == AskFirst)
            ChooseEvents();
    }
    m_monthView->ClearSelection();
    for (const QDate& day : ReadChosenDays(ChosenDaysFile(m_dataFolder)))
        m_monthView->SelectDate(day);
    const QDateTime now = Now();
    // Today is always added to the restored selection.
    m_monthView->SelectDate(now.date());
    MarkRange(m_monthView->LastShownDate(), m_monthView->FirstShownDate());
    Rebuild();
    // Columns count from 1. Example: chosen days 3 May and 5 May with today the 5th gives index 1
    // and column 2; a missing today gives index -1 and column 1.
    m_grid->SetCurrentCell(qMax(1, int(ChosenDays().indexOf(now.date())) + 1), m_grid->Layout().FirstRowOf(now.time()));
}

QList<QDate> TfrmCal::ChosenDays() const
{
    QList<QDate> days;
    for (const QDate& day : m_monthView->SelectedDates())
        if (day.isValid() && !days.contains(day))
            days.append(day);
    return days;
}

bool TfrmCal::FillPrintTable(QString* error)
{
    return ::FillPrintTable(m_store, ChosenDays(), error);
}

bool TfrmCal::FillPrintTable(const QDate& first, const QDate& last, QString* error)
{
    return ::FillPrintTable(m_store, first, last, error);
}

int TfrmCal::ScreenWidth() const
{
    // A positive m_screenWidth replaces the real screen width; 1024 is used when the form has no
    // screen.
    if (m_screenWidth > 0)
        return m_screenWidth;
    const QScreen* shown = screen();
    return shown ? shown->geometry().width() : 1024;
}

QDate TfrmCal::DayOfColumn(int column) const
{
    // Columns are 1-based, so column 1 is days[0]; a column outside the layout gives an invalid
    // date.
    return m_grid->Layout().days.value(column - 1);
}

void TfrmCal::Report(const QString& error) const
{
    ShowNotice(error, false);
}

void TfrmCal::SetLook(const TCalendarLook& look)
{
    m_look = look;
    m_grid->SetLook(m_look);
    m_messagePanel->setVisible(m_look.messagePanel);
    Rebuild();
}

void TfrmCal::Rebuild()
{
    // A text being typed is kept, not dropped with the old grid.
    m_grid->FinishEditing();
    const QList<QDate> days = ChosenDays();
    QList<QList<TAppointment>> appointments;
    for (const QDate& day : days)
        appointments.append(m_store.OnDay(day));
    m_grid->ShowLayout(
        LayOutDays(days, appointments, ScreenWidth(), m_grid->ClientWidth(), m_grid->VisibleRows(), m_look.rings));
    const QDate today = Now().date();
    const QColor grey = palette().color(QPalette::Button);
    // Chosen days get a grey ring when they have appointments and none otherwise. Today is skipped
    // so the ring MarkRange gave it stays.
    for (int i = 0; i < days.size(); ++i)
        if (days.at(i) != today)
            m_monthView->SetRingColour(appointments.at(i).isEmpty() ? QColor() : grey, false, days.at(i));
    m_monthView->update();
    ShowDetails();
}

void TfrmCal::MarkRange(const QDate& last, const QDate& first)
{
    const QColor grey = palette().color(QPalette::Button);
    // Every ring in the range is cleared first, so days whose appointments were moved away lose
    // their ring.
    for (QDate day = first; day <= last; day = day.addDays(1))
        m_monthView->SetRingColour(QColor(), false, day);
    for (const QDate& day : m_store.DaysWithAppointments(first, last))
        m_monthView->SetRingColour(grey, false, day);
    // Today's ring is set last, so it replaces a grey ring the store loop may have given today.
    m_monthView->SetRingColour(kTodayRing, true, Now().date());
}

void TfrmCal::JumpTo(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return;
    m_monthView->ClearSelection();
    if (date < m_monthView->FirstShownDate() || date > m_monthView->LastShownDate())
        m_monthView->ShowFrom(date);
    m_monthView->SelectDate(date);
    Rebuild();
    // After the selection is cleared the date is the only chosen day, so it sits in column 1.
    m_grid->SetCurrentCell(1, m_grid->Layout().FirstRowOf(time));
    m_grid->scrollTo(m_grid->currentIndex());
}

void TfrmCal::ShowDetails()
{
    const TGridItem* item = m_grid->CurrentItem();
    const TCellDetails details = CellDetailsOf(item ? &item->appointment : nullptr);
    m_grid->setToolTip(details.hint);
    m_messagePanel->setTitle(details.title);
    m_message->setPlainText(details.message);
    // Clearing the modified flag keeps this programmatic text from counting as a user edit in
    // StoreMessage.
    m_message->document()->setModified(false);
    // An empty cell leaves 0, which makes StoreMessage do nothing.
    m_detailsId = item ? item->appointment.id : 0;
}

void TfrmCal::StoreMessage()
{
    if (m_detailsId == 0 || !m_message->document()->isModified())
        return;
    if (!m_store.SetMessage(m_detailsId, m_message->toPlainText()))
        Report(m_store.LastError());
    m_message->document()->setModified(false);
    // The item shown keeps the new message for its hint.
    for (const TGridItem& item : m_grid->Layout().items) {
        if (item.appointment.id == m_detailsId) {
            TGridItem changed = item;
            changed.appointment.message = m_message->toPlainText();
            m_grid->PutItem(changed);
            break;
        }
    }
}

void TfrmCal::OnTextCommitted(int column, int row, const QString& text)
{
    const QDate day = DayOfColumn(column);
    if (!day.isValid())
        return;
    // Text typed over an appointment retypes it in the store, and the grid then takes the stored
    // result.
    if (const TGridItem* item = m_grid->Layout().ItemAt(column, row)) {
        const qint64 id = item->appointment.id;
        if (!m_store.Retype(id, text, Now())) {
            Report(m_store.LastError());
            return;
        }
        if (std::optional<TAppointment> stored = m_store.Find(id)) {
            TGridItem changed = *item;
            changed.appointment = *stored;
            m_grid->PutItem(changed);
        }
    } else {
        // Text typed into an empty cell makes a new appointment at the row's hour, with the
        // message panel's text, unless only blanks were typed.
        if (text.trimmed().isEmpty())
            return;
        TAppointment appointment = AppointmentFromTypedText(text, day, m_grid->Layout().HourOfRow(row),
                                                            m_message->toPlainText(), Now());
        if (!m_store.Add(appointment)) {
            Report(m_store.LastError());
            return;
        }
        TGridItem typed;
        typed.appointment = appointment;
        typed.column = column;
        typed.row = row;
        m_grid->PutItem(typed);
    }
    // The details panel follows only when the committed cell is still the current one.
    if (m_grid->CurrentColumn() == column && m_grid->CurrentRow() == row)
        ShowDetails();
}

void TfrmCal::OpenDialog(const TAppointmentRequest& request)
{
    const std::optional<TAppointment> saved = OpenAppointmentDialog(m_store, request, appointmentHooks, this, clock);
    if (!saved)
        return;
    // The saved date is added to the chosen days, so an appointment moved to another day stays in
    // view.
    m_monthView->SelectDate(saved->date);
    Rebuild();
}

void TfrmCal::AddAppointment()
{
    const QDate day = DayOfColumn(m_grid->CurrentColumn());
    TAppointmentRequest request;
    request.date = day.isValid() ? day : Now().date();
    // The new appointment starts on the hour of the current row, never below hour 0, and on today
    // when the column has no day.
    request.time = QTime(qMax(0, m_grid->Layout().HourOfRow(m_grid->CurrentRow())), 0);
    request.leadIndex = 3;
    OpenDialog(request);
}

void TfrmCal::EditAppointment()
{
    const TGridItem* item = m_grid->CurrentItem();
    // An empty cell opens the dialog for a new appointment instead.
    if (!item) {
        AddAppointment();
        return;
    }
    TAppointmentRequest request;
    request.id = item->appointment.id;
    OpenDialog(request);
}

void TfrmCal::DeleteAppointment()
{
    const TGridItem* item = m_grid->CurrentItem();
    if (!item) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    // A copy is kept because Remove and Rebuild replace the layout that the item belongs to.
    const TAppointment appointment = item->appointment;
    if (Ask(FillPlaceholders(Translate(NL("Afspraak \"%s\" wordt verwijderd!")), {appointment.subject}), false)
        != AskFirst)
        return;
    if (!m_store.Remove(appointment.id))
        Report(m_store.LastError());
    // The grid is rebuilt even after a failed removal, so it shows what the store holds.
    Rebuild();
}

void TfrmCal::SwitchReminderOff()
{
    const TGridItem* item = m_grid->CurrentItem();
    if (!item)
        return;
    if (!m_store.SwitchReminderOff(item->appointment.id))
        Report(m_store.LastError());
    Rebuild();
}

bool TfrmCal::ChooseEvents()
{
    // A set eventsDialog hook replaces the real dialog.
    const bool chosen = eventsDialog ? eventsDialog() : OpenEventsDialog(m_store, this);
    if (chosen) {
        MarkRange(m_monthView->LastShownDate(), m_monthView->FirstShownDate());
        Rebuild();
    }
    return chosen;
}

void TfrmCal::DropOnCell(qint64 id, int column, int row)
{
    const QDate day = DayOfColumn(column);
    const std::optional<TAppointment> stored = m_store.Find(id);
    // One another user deleted meanwhile is skipped.
    if (day.isValid() && row >= 1 && stored) {
        // Only the hour comes from the row. Example: 09:30 dropped on the 14 o'clock row becomes
        // 14:30.
        const QTime time(m_grid->Layout().HourOfRow(row), stored->time.minute(), stored->time.second());
        if (!m_store.Move(id, QDateTime(day, time), Now()))
            Report(m_store.LastError());
    }
    Rebuild();
}

void TfrmCal::DropOnDay(qint64 id, const QDate& day)
{
    if (!day.isValid()) {
        // A drop on a gap or header gives no date and is answered with a beep.
        QApplication::beep();
        return;
    }
    if (const std::optional<TAppointment> stored = m_store.Find(id)) {
        if (!m_store.Move(id, QDateTime(day, stored->time), Now()))
            Report(m_store.LastError());
        // Today keeps its own ring; any other target day gets the grey ring at once.
        if (day != Now().date())
            m_monthView->SetRingColour(palette().color(QPalette::Button), false, day);
        m_monthView->SelectDate(day);
    }
    Rebuild();
}

bool TfrmCal::MonthViewDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QDate day = m_monthView->DateAt(drag->position().toPoint());
        m_monthView->SetDropHighlight(day);
        // Id 0 means the drag carries no appointment.
        if (AppointmentOfMimeData(drag->mimeData()) == 0) {
            drag->ignore();
        } else {
            // An empty cell takes the drop too, to answer it with a beep.
            drag->acceptProposedAction();
        }
        // Returning true keeps the month view's own drag handling from running.
        return true;
    }
    case QEvent::DragLeave: m_monthView->SetDropHighlight({}); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        m_monthView->SetDropHighlight({});
        const qint64 id = AppointmentOfMimeData(drop->mimeData());
        // A drop without an appointment is passed on to the month view.
        if (id == 0)
            return false;
        drop->acceptProposedAction();
        DropOnDay(id, m_monthView->DateAt(drop->position().toPoint()));
        return true;
    }
    default: return false;
    }
}

bool TfrmCal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_monthView && MonthViewDragEvent(event))
        return true;
    if (watched == m_message && event->type() == QEvent::FocusOut)
        StoreMessage();
    return QWidget::eventFilter(watched, event);
}
