// The record card on a generated administration: the Default contacts screen loaded onto the
// card with its behaviour, beside making the same widgets from records in memory with nothing
// bound; the next contact's values on the card, beside plain SQL reading that row.
//   card_bench [home] [administration]

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "cards/screenbuild.h"
#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "data/engine/connection.h"
#include "data/engine/datasource.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"

namespace {

constexpr int kRounds = 30;

bool Row(const char* what, const std::vector<double>& ours, const std::vector<double>& plain, double target)
{
    const double o = Median(ours);
    const double p = Median(plain);
    const bool met = o < target;
    std::printf("%-46s %10.3f %10.3f %7.2f  < %g ms %s\n", what, o, p, p > 0 ? o / p : 0.0, target, met ? "ok" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "card_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    QString error;
    if (EnsureScreenFile(folder, bench.name, 1, QStringLiteral("Default"), &error) == ScreenRepair::Failed) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(error));
        return 1;
    }
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), DataFolder() + QStringLiteral("shared.sqlite"), &error);
    if (!db) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(error));
        return 1;
    }
    TTable contacts;
    contacts.SetDatabase(db.get());
    contacts.SetTableName(QStringLiteral("Adressen"));
    if (!contacts.Open()) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(contacts.LastError()));
        return 1;
    }
    TDataSource source(&contacts);
    QStringList columns;
    for (int i = 0; i < contacts.FieldCount(); ++i)
        columns.append(contacts.Field(i)->FieldName());
    CardContext context;
    context.source = &source;
    context.administrationFolder = folder;
    context.dataFolder = DataFolder();
    context.postcodes = db->sql();

    QWidget card;
    card.resize(900, 700);
    card.show();
    const QString screen = ScreenFilePath(folder, QStringLiteral("Default"), 1);
    std::vector<double> load;
    for (int i = 0; i < kRounds; ++i) {
        load.push_back(TimeMs([&] { LoadScreen(&card, screen, columns, context); }));
        ClearCard(&card);
    }
    // The nearest plain work: the same widgets made from records in memory, nothing bound.
    QList<CardControl> records = ReadScreenFile(screen).controls;
    for (CardControl& control : records)
        control.field.clear();
    std::vector<double> plainMake;
    for (int i = 0; i < kRounds; ++i) {
        plainMake.push_back(TimeMs([&] {
            for (const CardControl& control : records)
                CreateCardControl(&card, control, CardContext{});
        }));
        ClearCard(&card);
    }

    LoadScreen(&card, screen, columns, context);
    QApplication::processEvents();
    contacts.First();
    std::vector<double> next;
    for (int i = 0; i < 200 && !contacts.Eof(); ++i)
        next.push_back(TimeMs([&] { contacts.Next(); }));
    QSqlQuery row(db->sql());
    row.prepare(QStringLiteral("SELECT * FROM Adressen WHERE rowid = ?"));
    std::vector<double> plainRow;
    for (int i = 1; i <= 200; ++i) {
        plainRow.push_back(TimeMs([&] {
            row.addBindValue(i);
            if (row.exec() && row.next()) {
                const QSqlRecord values = row.record();
                for (int c = 0; c < values.count(); ++c)
                    values.value(c).toString();
            }
        }));
    }

    std::printf("the card on %s (%lld controls, %d contacts); median, ms\n", qPrintable(bench.name),
                static_cast<long long>(records.size()), contacts.RecordCount());
    std::printf("%-46s %10s %10s %7s\n", "", "ours", "plain", "ratio");
    bool met = Row("Default contacts screen loaded, bound", load, plainMake, 30);
    met = Row("next contact's values on the card", next, plainRow, 5) && met;
    return met ? 0 : 1;
}
