#pragma once

#include <QPointer>

#include <memory>

class TCalendarStore;
class TReminderTicker;
class TfrmCal;

// What the main window keeps of the calendar: the store over the open administration's
// connection, the reminder timer's ticker with its dialog, and the form while module 5 is
// current. All of it goes with the administration.
struct TCalendarParts
{
    std::unique_ptr<TCalendarStore> store;
    std::unique_ptr<TReminderTicker> ticker;
    QPointer<TfrmCal> form;

    TCalendarParts();
    ~TCalendarParts();
};
