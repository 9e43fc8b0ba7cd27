#pragma once

#include <QDate>
#include <QString>

class TCalendarStore;

// Fills the calendar with count appointments for trials and benchmarks: working hours from
// five years before the day to five years after it, some linked to the first contacts of the
// store's administration, future ones mostly with a reminder. The same count and day always
// give the same appointments. One transaction; nothing is added when the calendar holds
// appointments already.
bool FillSampleAppointments(TCalendarStore& store, int count, const QDate& around, int contacts,
                            QString* error = nullptr);
