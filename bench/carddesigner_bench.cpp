// The card designer on a generated administration, on the Default contacts screen and on a
// made-up card of 200 controls: opening the designer on a loaded card (design mode, glass),
// select-all, one mouse step moving 50 selected controls beside plain QWidget::move of the
// same widgets, undoing that move, and "Ja" on the save question (screen and layout template)
// beside writing the same bytes.
//   carddesigner_bench [home] [administration]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "cards/screenbuild.h"
#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"
#include "cards/windows/sizercontrol.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/widgets/install.h"

namespace {

constexpr int kRounds = 20;

bool Row(const char* what, const std::vector<double>& ours, const std::vector<double>& plain, double target)
{
    const double o = Median(ours);
    // Rows with no plain peer pass an empty list and show 0 for plain and for the ratio.
    const double p = plain.empty() ? 0.0 : Median(plain);
    const bool met = o < target;
    std::printf("%-52s %10.3f %10.3f %7.2f  < %g ms %s\n", what, o, p, p > 0 ? o / p : 0.0, target,
                met ? "ok" : "MISSED");
    return met;
}

// A card of 200 controls: 100 captions with an edit beside each, in rows.
QList<CardControl> MadeUpCard()
{
    QList<CardControl> card;
    for (int i = 0; i < 100; ++i) {
        CardControl label;
        label.kind = 7;
        label.className = ClassForKind(7);
        label.name = QStringLiteral("Label%1").arg(i + 1);
        label.caption = QStringLiteral("Veld %1").arg(i + 1);
        // Four pairs per row, 220 pixels apart, and 26 pixels between rows, so 25 rows; pair 5 has
        // its caption at (228, 34) and its edit at (300, 32).
        label.bounds = QRect(8 + (i % 4) * 220, 8 + (i / 4) * 26, 70, 13);
        CardControl edit;
        edit.kind = 2;
        edit.className = ClassForKind(2);
        edit.name = QStringLiteral("Edit%1").arg(i + 1);
        // All 100 edits bind the same field, so the card only needs that one column to load.
        edit.field = QStringLiteral("Name");
        edit.tabOrder = i;
        edit.bounds = QRect(80 + (i % 4) * 220, 6 + (i / 4) * 26, 121, 21);
        card << label << edit;
    }
    return card;
}

bool WriteBytes(const QString& file, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; a short write
    // or a failed commit gives false.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

QByteArray ReadBytes(const QString& file)
{
    QFile in(file);
    // A file that does not open reads as an empty array.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Measures one screen file in kRounds rounds, each loading the card afresh, timing the designer's
// steps against plain widget and file work, and printing one table; true only when every target
// was met.
bool Measure(const char* label, const QString& screenName, const QString& folder, const BenchHome& bench)
{
    QWidget panel;
    panel.resize(1000, 800);
    panel.show();
    CardDesignTarget target;
    target.module = 2;
    target.context.administrationFolder = folder;
    target.templateTarget.administrationFolder = folder;
    target.templateTarget.administrationName = bench.name;
    target.templateTarget.datadefsFolder = bench.home + QStringLiteral("datadefs/");
    target.templateTarget.module = 2;
    target.screenName = screenName;
    const QString file = folder + screenName + QStringLiteral(".cmp");
    // Every column the screen binds is there, so the whole card loads.
    QStringList columns;
    for (const CardControl& control : ReadScreenFile(file).controls) {
        if (!control.field.isEmpty())
            columns.append(control.field);
    }
    target.columns = columns;

    // Plain peers exist only for the move and the save; the other measures print 0 in the plain
    // columns.
    std::vector<double> open, selectAll, move, plainMove, undo, save, plainSave;
    bool met = true;
    for (int round = 0; round < kRounds; ++round) {
        // Loaded untimed each round, so the open measure starts from a working card.
        LoadScreen(&panel, file, columns, target.context);
        TDesigner* designer = nullptr;
        open.push_back(TimeMs([&] {
            // The card's behaviour is detached before the designer takes over the panel, inside
            // the timing.
            DetachCardBehaviour(&panel);
            designer = new TDesigner(&panel, target);
            designer->BeginDesignMode();
            QApplication::processEvents();
        }));
        selectAll.push_back(TimeMs([&] {
            designer->SelectAllControls();
            QApplication::processEvents();
        }));

        // 50 selected, the first one pressed; one mouse step of the drag.
        designer->DeselectAll();
        QApplication::processEvents();
        const QList<QWidget*> controls = designer->CardControls();
        // The first 50 controls, or all of them when the card has fewer.
        const int count = std::min(50, int(controls.size()));
        for (int i = 0; i < count; ++i)
            designer->SelectControl(controls[i], Qt::ShiftModifier);
        // The press is on the frame of the first selected control, at (100, 100).
        TDdhSizerControl* pressed = designer->FrameOf(controls[0]);
        designer->BeginMove(pressed, QPoint(100, 100));
        QApplication::processEvents();   // the press is painted before the mouse moves
        move.push_back(TimeMs([&] {
            // One mouse step of 17 pixels right and 3 down from the press, moving all selected
            // controls.
            designer->DragTo(QPoint(117, 103));
            QApplication::processEvents();
        }));
        designer->EndDrag();
        QApplication::processEvents();
        // The peer: the same widgets moved to the same places, with no frames.
        std::vector<QPoint> to;
        // The places after the move are the targets for the plain peer.
        for (int i = 0; i < count; ++i)
            to.push_back(controls[i]->pos());
        // Undoing restores the starting places, which are then recorded so the widgets can be put
        // back after the plain move.
        designer->UndoStack()->undo();
        designer->DeselectAll();
        QApplication::processEvents();
        std::vector<QPoint> from;
        for (int i = 0; i < count; ++i)
            from.push_back(controls[i]->pos());
        // The same widgets moved to the same places with QWidget::move, with no frames or undo
        // record.
        plainMove.push_back(TimeMs([&] {
            for (int i = 0; i < count; ++i)
                controls[i]->move(to[i]);
            QApplication::processEvents();
        }));
        // Puts the widgets back so that redo starts from the state the undo stack expects.
        for (int i = 0; i < count; ++i)
            controls[i]->move(from[i]);
        // The move done again, its 50 controls selected, for the undo.
        designer->UndoStack()->redo();
        QApplication::processEvents();
        undo.push_back(TimeMs([&] {
            designer->UndoStack()->undo();
            QApplication::processEvents();
        }));

        // Marked as changed so the save question has something to save.
        designer->SetModified(true);
        // With false passed, the designer asks its question; the message hook in main answers it.
        save.push_back(TimeMs([&] { designer->AskSaveDesign(false); }));
        const QByteArray screenBytes = ReadBytes(file);
        const QString templateFile = UserTemplateFile(target.templateTarget);
        const QByteArray templateBytes = ReadBytes(templateFile);
        // The peer writes the bytes the save just produced for the screen and the template to
        // ".plain" siblings, through the same kind of safe save.
        plainSave.push_back(TimeMs([&] {
            WriteBytes(file + QStringLiteral(".plain"), screenBytes);
            WriteBytes(templateFile + QStringLiteral(".plain"), templateBytes);
        }));
        // The designer is deleted and the card cleared before the next round loads it again.
        delete designer;
        ClearCard(&panel);
    }
    // The ".plain" files are removed so they do not stay beside the screen and template.
    QFile::remove(file + QStringLiteral(".plain"));
    QFile::remove(UserTemplateFile(target.templateTarget) + QStringLiteral(".plain"));

    std::printf("\n%s (%s)\n", label, qPrintable(screenName));
    std::printf("%-52s %10s %10s %7s\n", "measure", "ours ms", "plain ms", "ratio");
    met = Row("open the designer on the loaded card", open, {}, 100) && met;
    met = Row("select all", selectAll, {}, 30) && met;
    met = Row("one mouse step moving 50 controls / QWidget::move", move, plainMove, 8) && met;
    met = Row("undo that move", undo, {}, 10) && met;
    met = Row("Ja: screen and template / the same bytes", save, plainSave, 50) && met;
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    SetMessageHook([](const MessageRequest& request) {
        // Only plain notices are printed: anything with a text box, two or more buttons or a
        // question mark stays silent.
        if (!request.asksText && request.buttons.size() < 2 && !request.text.contains(QLatin1Char('?')))
            std::fprintf(stderr, "carddesigner_bench: %s\n", qPrintable(request.text));
        // Every request gets AskFirst with no text, so the save question in Measure is answered
        // without a dialog.
        return MessageAnswer{AskFirst, QString(), false};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "carddesigner_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    QString error;
    if (EnsureScreenFile(folder, bench.name, 1, QStringLiteral("Default"), &error) == ScreenRepair::Failed) {
        std::fprintf(stderr, "carddesigner_bench: %s\n", qPrintable(error));
        return 1;
    }
    // The made-up card is written next to Default so Measure can load it by the name Bench200.
    if (!WriteScreenFile(folder + QStringLiteral("Bench200.cmp"), MadeUpCard())) {
        std::fprintf(stderr, "carddesigner_bench: cannot write the made-up card\n");
        return 1;
    }
    bool met = Measure("the standard contact card", QStringLiteral("Default"), folder, bench);
    // Measure runs before && met, so the second card is measured even when the first missed a
    // target.
    met = Measure("a made-up card of 200 controls", QStringLiteral("Bench200"), folder, bench) && met;
    return met ? 0 : 1;
}
