// settings_bench [home folder] [name]
// The settings dialog on a generated administration (quillon-generate: 100,000 contacts), with
// the invoices module in use:
// - Ctrl+S's path until the dialog shows with every page (both files read, the profile row, the
//   currency grid, the address block) beside reading every key of both files with ReadSetting;
// - OK with every effect (both files written, document engine, rules, print query, reminder
//   timer), unchanged and with another main currency (the shown documents entered again),
//   beside writing every key of both files with WriteSetting.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchwindow.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/widgets/install.h"
#include "shell/settingskeys.h"
#include "shell/windows/mainwindow.h"
#include "shell/windows/settingsdialog.h"

namespace {

void Row(const char* what, const std::vector<double>& ms, const char* note = "")
{
    std::printf("%-56s %10.1f %10.1f  %s\n", what, ms.empty() ? 0 : ms.front(), Median(ms), note);
}

// Every key of a settings file with the value it holds now, as its rule writes it.
QList<QPair<QString, QString>> KeysAsWritten(const QString& path, const QList<SettingKey>& keys)
{
    TSettingsLines file(path);
    file.Load();
    const TSettingValues values = ReadSettingValues(file, keys);
    QList<QPair<QString, QString>> written;
    for (const SettingKey& key : keys)
        written.append({key.key, SettingText(key, values.value(key.key))});
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return MessageAnswer{AskFirst, {}, false};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "settings_bench", &bench))
        return 1;
    UseBenchAdministration(bench);
    const int runs = 7;
    auto window = StartBenchWindow("settings_bench");
    if (!window)
        return 1;
    window->SwitchModule(7);
    const QString adminIni = DataFolder() + bench.name + QStringLiteral("/admin.ini");

    std::vector<double> open;
    std::vector<double> okSame;
    std::vector<double> okCurrency;
    int currencies = 0;
    bool changeCurrency = false;
    QElapsedTimer sinceCtrlS;
    window->runSettings = [&](TfrmSettings& dialog) {
        dialog.show();
        QApplication::processEvents();
        open.push_back(sinceCtrlS.nsecsElapsed() / 1e6);
        if (changeCurrency) {
            auto* main = dialog.findChild<QComboBox*>(QStringLiteral("cbMunt"));
            currencies = main ? main->count() : 0;
            if (currencies > 1)
                main->setCurrentIndex((main->currentIndex() + 1) % currencies);
        }
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        (changeCurrency && currencies > 1 ? okCurrency : okSame).push_back(TimeMs([&] { ok->click(); }));
    };
    for (int i = 0; i < 2 * runs; ++i) {
        changeCurrency = i % 2 == 1;
        sinceCtrlS.start();
        window->OpenSettings();
    }

    std::vector<double> readDirect;
    std::vector<double> writeDirect;
    const auto ovraKeys = KeysAsWritten(OvraIni(), OvraSettingKeys());
    const auto adminKeys = KeysAsWritten(adminIni, AdminSettingKeys());
    for (int i = 0; i < runs; ++i) {
        readDirect.push_back(TimeMs([&] {
            for (const auto& [key, value] : ovraKeys)
                ReadSetting(OvraIni(), key);
            for (const auto& [key, value] : adminKeys)
                ReadSetting(adminIni, key);
        }));
        writeDirect.push_back(TimeMs([&] {
            for (const auto& [key, value] : ovraKeys)
                WriteSetting(OvraIni(), key, value);
            for (const auto& [key, value] : adminKeys)
                WriteSetting(adminIni, key, value);
        }));
    }
    window->close();

    std::printf("%-56s %10s %10s\n", "settings_bench (ms)", "first", "median");
    Row("Ctrl+S until the dialog shows its eleven pages", open, "target < 150");
    std::printf("  (%lld + %lld keys)\n", static_cast<long long>(ovraKeys.size()), static_cast<long long>(adminKeys.size()));
    Row("  every key of both files read with ReadSetting", readDirect);
    Row("OK, nothing changed: both files written, every effect", okSame, "target < 100");
    Row("OK, another main currency: documents entered again", okCurrency, "target < 100");
    Row("  every key of both files written with WriteSetting", writeDirect);
    return 0;
}
