/*
 * Builds a temporary data folder holding the shared database and two administrations. Each
 * administration has its own TDatabase and TCalendarStore over the same shared calendar, so a test
 * can write through one store and read through the other. SetUp creates the folder and the shared
 * database first, then installs the message hook, then opens both administrations. TearDown
 * removes the hook so later tests see messages again.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <memory>

#include "calendar/calendarstore.h"
#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/shareddb.h"
#include "foundation/messages.h"

// A data folder with shared.sqlite (made as the program makes it) and two administrations,
// "A" and "B", each with its own admin.sqlite and connection: two programs sharing the
// calendar. Messages are collected instead of shown.
class CalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = folder.path() + QStringLiteral("data/");
        ASSERT_TRUE(QDir().mkpath(data));
        folder.write(QStringLiteral("data/belgian-postcodes.csv"), "code,gemeente\n1000,Brussel\n");
        QString error;
        ASSERT_TRUE(EnsureSharedDatabase(data, &error)) << error.toStdString();
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{};
        });
        dbA = OpenAdministration(QStringLiteral("A"));
        dbB = OpenAdministration(QStringLiteral("B"));
        ASSERT_TRUE(dbA && dbB);
        // storeA has Prepare called on it; storeB is only constructed.
        storeA = std::make_unique<TCalendarStore>(*dbA, QStringLiteral("A"), data + QStringLiteral("A/admin.ini"));
        storeB = std::make_unique<TCalendarStore>(*dbB, QStringLiteral("B"), data + QStringLiteral("B/admin.ini"));
        ASSERT_TRUE(storeA->Prepare()) << storeA->LastError().toStdString();
    }
    void TearDown() override { SetMessageHook(nullptr); }

    std::unique_ptr<TDatabase> OpenAdministration(const QString& name)
    {
        EXPECT_TRUE(QDir().mkpath(data + name));
        QString error;
        auto db = TDatabase::Open(data + name + QStringLiteral("/admin.sqlite"), SharedDatabaseFile(data), &error);
        EXPECT_TRUE(db) << error.toStdString();
        if (db)
            db->SetBusyAsker([](const QString&) { return false; });
        return db;
    }

    // Reminder = moment minus leadSeconds. With the default 15 minutes, a 09:00 appointment gets
    // 08:45.
    static TAppointment Appointment(const QDate& date, const QTime& time, const QString& subject,
                                    qint64 leadSeconds = 15 * 60, bool remind = true)
    {
        TAppointment a;
        a.date = date;
        a.time = time;
        a.subject = subject;
        a.remind = remind;
        a.SetReminderMoment(a.Moment().addSecs(-leadSeconds));
        return a;
    }

    // Takes a copy; the store fills in a.id, which is returned.
    qint64 Add(TCalendarStore& store, TAppointment a)
    {
        EXPECT_TRUE(store.Add(a)) << store.LastError().toStdString();
        return a.id;
    }

    // The subjects in list order, so order checks compare one QStringList.
    static QStringList Subjects(const QList<TAppointment>& list)
    {
        QStringList subjects;
        for (const TAppointment& a : list)
            subjects << a.subject;
        return subjects;
    }

    TestFolder folder;
    QString data;
    QStringList messages;
    std::unique_ptr<TDatabase> dbA;
    std::unique_ptr<TDatabase> dbB;
    std::unique_ptr<TCalendarStore> storeA;
    std::unique_ptr<TCalendarStore> storeB;
};
