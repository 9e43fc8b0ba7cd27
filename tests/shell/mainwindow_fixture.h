#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "cards/screenbuild.h"
#include "common/testfolder.h"
#include "data/administration.h"
#include "data/engine/connection.h"
#include "data/newadministration.h"
#include "foundation/homefolder.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "shell/exitmarker.h"
#include "shell/windows/mainwindow.h"

// A fresh home folder with the administration "Demo" (from the "standaard" template, company
// data in its profile) as DEFADMIN, a clean exit marker, and every message collected.
// Runs act on the dialog of that class once it is the modal window (tried for about 5 s).
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            act(dialog);
    });
    timer->start(10);
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(home.path());
        ASSERT_TRUE(EnsureHomeFolder());
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{AskFirst, request.asksText ? QStringLiteral("Nieuw") : QString(), false};
        });
        SetLanguageIndex(1);
        SetRunPhase(1);
    }
    void TearDown() override
    {
        SetMessageHook(nullptr);
        ResetTranslations();
        SetLanguageIndex(1);
        SetProgramFolder(QString());
    }

    void MakeAdministration(const QString& name = QStringLiteral("Demo"), bool defaultOne = true)
    {
        NewAdministration request;
        request.name = name;
        request.buildScreen = BuildScreenFromTemplate;
        request.profile = {{QStringLiteral("company"), QStringLiteral("Bakkerij Peeters")},
                           {QStringLiteral("Name"), QStringLiteral("Jan")}};
        QString error;
        ASSERT_TRUE(CreateAdministrationFiles(request, &error)) << error.toStdString();
        if (defaultOne)
            WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), name);
        SaveExitMarker({QStringLiteral("OK")});
    }

    // A started window over the default administration.
    std::unique_ptr<TfrmMain> Started(TStartupServices services = {})
    {
        auto window = std::make_unique<TfrmMain>(std::move(services));
        window->keyboardModifiers = [this] { return modifiers; };
        started = window->StartUp();
        return window;
    }

    // The administration's database, for a test to fill before the window opens it.
    std::unique_ptr<TDatabase> AdministrationDatabase(const QString& name = QStringLiteral("Demo")) const
    {
        QString error;
        auto db = TDatabase::Open(DataFolder() + name + QStringLiteral("/admin.sqlite"),
                                  DataFolder() + QStringLiteral("shared.sqlite"), &error);
        EXPECT_TRUE(db) << error.toStdString();
        return db;
    }

    QString Backup(const QString& name) const { return home.file(QStringLiteral("backup/") + name); }
    bool Said(const QString& part) const
    {
        for (const QString& m : messages) {
            if (m.contains(part))
                return true;
        }
        return false;
    }

    TestFolder home;
    QStringList messages;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool started = false;
};

// A main window started over the default administration, shown and active as the user's
// window, and freed before the home folder goes.
class ShownMainWindowTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        window.reset();
        MainWindowTest::TearDown();
    }
    void ShowStartedWindow()
    {
        window = Started();
        ASSERT_TRUE(started);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<TfrmMain> window;
};
