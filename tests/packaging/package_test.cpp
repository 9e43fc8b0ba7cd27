// The Debian package as a user gets it: made by cpack from this build, unpacked under a
// temporary root with dpkg-deb, checked with the desktop validators, and the installed
// program started from there on a fresh home folder.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace {

const QString kAppId = QStringLiteral(QUILLON_APP_ID);
const QString kPluginDir = QStringLiteral(QUILLON_PLUGIN_INSTALL_DIR);
// A loaded machine builds the package slowly; these only bound a hang.
constexpr int kPackageTimeoutMs = 15 * 60 * 1000;
constexpr int kToolTimeoutMs = 3 * 60 * 1000;
constexpr int kStartTimeoutMs = 5 * 60 * 1000;

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

QProcessEnvironment CleanEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing may point the installed program at another resource folder.
    environment.remove(QStringLiteral("QUILLON_RESOURCES"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

ToolRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs = kToolTimeoutMs,
                const QProcessEnvironment& environment = CleanEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(60000)) {
        run.output = program + QStringLiteral(": ") + process.errorString();
        return run;
    }
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// Every file below root, as paths relative to it.
QStringList FilesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Unpacks the package into root; an empty text when that worked.
QString Unpack(const QString& package, const QString& root)
{
    const ToolRun run = RunTool(QStringLiteral(QUILLON_DPKG_DEB), {QStringLiteral("-x"), package, root});
    return run.exitCode == 0 ? QString() : QStringLiteral("dpkg-deb -x failed: ") + run.output;
}

class PackageTest : public ::testing::Test
{
public:
    // The package is made and unpacked once for every test here.
    static void SetUpTestSuite()
    {
        s_work = std::make_unique<QTemporaryDir>();
        s_problem = MakePackage();
    }
    static void TearDownTestSuite() { s_work.reset(); }

protected:
    void SetUp() override { ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString(); }

    static QString Work() { return s_work->path() + QLatin1Char('/'); }
    // The unpacked package; "usr/..." below it.
    static QString Root() { return Work() + QStringLiteral("root/"); }
    static QString Installed(const QString& path) { return Root() + QStringLiteral("usr/") + path; }

    static QString s_package;

private:
    static QString MakePackage()
    {
        if (!s_work->isValid())
            return QStringLiteral("no temporary folder");
        for (const char* tool : {QUILLON_CPACK, QUILLON_DPKG_DEB, QUILLON_DESKTOP_FILE_VALIDATE,
                                 QUILLON_APPSTREAMCLI, QUILLON_READELF}) {
            if (!QFileInfo(QString::fromLocal8Bit(tool)).isExecutable())
                return QStringLiteral("missing tool %1: run tools/install-deps.sh").arg(QLatin1String(tool));
        }
        // cpack works in its own folder, so the build folder stays as it was.
        const QString output = Work() + QStringLiteral("package");
        const ToolRun cpack = RunTool(QStringLiteral(QUILLON_CPACK),
                                      {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                       QStringLiteral(QUILLON_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                                       output},
                                      kPackageTimeoutMs);
        if (cpack.exitCode != 0)
            return QStringLiteral("cpack failed:\n") + cpack.output;
        const QStringList packages = QDir(output).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (packages.size() != 1)
            return QStringLiteral("cpack made %1 packages:\n").arg(packages.size()) + cpack.output;
        s_package = output + QLatin1Char('/') + packages.first();
        return Unpack(s_package, Root());
    }

    static std::unique_ptr<QTemporaryDir> s_work;
    static QString s_problem;
};

std::unique_ptr<QTemporaryDir> PackageTest::s_work;
QString PackageTest::s_problem;
QString PackageTest::s_package;

TEST_F(PackageTest, HoldsTheDeliverablesWhereTheProgramLooksForThem)
{
    QStringList expected{
        QStringLiteral("bin/quillon"),
        kPluginDir + QStringLiteral("/liblantern.so"),
        QStringLiteral("share/quillon/dll/Strings.DAT"),
        QStringLiteral("share/quillon/datadefs/Standaard.cb"),
        QStringLiteral("share/quillon/install/admin.ini"),
        QStringLiteral("share/quillon/bmp/IL265.bmp"),
        QStringLiteral("share/quillon/bmp/splash.bmp"),
        QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"),
        QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"),
        QStringLiteral("share/icons/hicolor/scalable/apps/quillon.svg"),
        QStringLiteral("share/dbus-1/services/") + kAppId + QStringLiteral(".service"),
        QStringLiteral("share/dbus-1/interfaces/org.quillon.ITSelk.xml"),
    };
    for (const QString& path : expected)
        EXPECT_TRUE(QFileInfo(Installed(path)).isFile()) << path.toStdString();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/quillon.png").arg(size);
        EXPECT_EQ(QImage(Installed(icon)).size(), QSize(size, size)) << icon.toStdString();
    }
}

TEST_F(PackageTest, AutomationServiceStartsTheInstalledProgram)
{
    QFile service(Installed(QStringLiteral("share/dbus-1/services/") + kAppId + QStringLiteral(".service")));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(service.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[D-BUS Service]"), QStringLiteral("Name=") + kAppId,
                                  QStringLiteral("Exec=/usr/bin/quillon")}));
}

TEST_F(PackageTest, HoldsNothingButTheDeliverables)
{
    // Programs, plug-ins and shared data; no tests, benchmarks, tools, headers or archives.
    const QRegularExpression allowed(QStringLiteral("^usr/(bin/quillon|%1/lib[a-z]+\\.so|share/(quillon|icons/"
                                                    "hicolor|applications|metainfo|dbus-1)/.+)$")
                                         .arg(QRegularExpression::escape(kPluginDir)));
    const QRegularExpression foreign(QStringLiteral("test|bench|gtest|gmock|probe|artwork|screenshot|generate"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QStringList files = FilesBelow(Root());
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        EXPECT_TRUE(allowed.match(file).hasMatch()) << "unexpected " << file.toStdString();
        EXPECT_FALSE(foreign.match(file).hasMatch()) << "not a deliverable: " << file.toStdString();
    }
}

TEST_F(PackageTest, BinariesDoNotReachIntoTheBuildFolder)
{
    const QStringList binaries{Installed(QStringLiteral("bin/quillon")),
                               Installed(kPluginDir + QStringLiteral("/liblantern.so"))};
    for (const QString& binary : binaries) {
        const ToolRun run = RunTool(QStringLiteral(QUILLON_READELF), {QStringLiteral("-d"), binary});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("PATH)"))) << "RPATH or RUNPATH left in "
                                                                   << binary.toStdString() << run.output.toStdString();
    }
}

TEST_F(PackageTest, ControlFieldsNameTheRuntimePackages)
{
    const ToolRun run = RunTool(QStringLiteral(QUILLON_DPKG_DEB), {QStringLiteral("-f"), s_package});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QMap<QString, QString> fields;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && !line.startsWith(QLatin1Char(' ')))
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    EXPECT_EQ(fields.value(QStringLiteral("Package")), QStringLiteral("quillon"));
    EXPECT_EQ(fields.value(QStringLiteral("Version")), QStringLiteral(QUILLON_VERSION));
    EXPECT_EQ(fields.value(QStringLiteral("Section")), QStringLiteral("misc"));
    EXPECT_TRUE(fields.value(QStringLiteral("Maintainer")).contains(QLatin1Char('@')));
    EXPECT_FALSE(fields.value(QStringLiteral("Description")).isEmpty());
    // Found by dpkg-shlibdeps from the binaries, or named because they are loaded or read by name.
    QStringList depends;
    for (const QString& entry : fields.value(QStringLiteral("Depends")).split(QLatin1Char(',')))
        depends.append(entry.trimmed().section(QLatin1Char(' '), 0, 0));
    for (const char* package : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6sql6",
                                "libqt6sql6-sqlite", "libsqlite3-0", "libzip4", "libgif7", "libimagequant0",
                                "fonts-liberation2", "libc6"}) {
        EXPECT_TRUE(depends.contains(QLatin1String(package)))
            << package << " missing from Depends: " << fields.value(QStringLiteral("Depends")).toStdString();
    }
}

TEST_F(PackageTest, DesktopEntryAndMetadataPassTheValidators)
{
    const QString desktop = Installed(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
    const ToolRun entry = RunTool(QStringLiteral(QUILLON_DESKTOP_FILE_VALIDATE), {desktop});
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    EXPECT_TRUE(entry.output.trimmed().isEmpty()) << "warnings: " << entry.output.toStdString();

    const QString metainfo = Installed(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
    const ToolRun metadata = RunTool(QStringLiteral(QUILLON_APPSTREAMCLI),
                                     {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    EXPECT_EQ(metadata.exitCode, 0) << metadata.output.toStdString();
    // The installed tree as a whole: the metadata's launchable, desktop entry and icon agree.
    const ToolRun tree = RunTool(QStringLiteral(QUILLON_APPSTREAMCLI),
                                 {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), Root()});
    EXPECT_EQ(tree.exitCode, 0) << tree.output.toStdString();

    QFile file(metainfo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<release version=\"" QUILLON_VERSION "\""))
        << "the release entry names the project version";
}

// The installed program, started from the unpacked root on a fresh home folder: it seeds the
// home from its own share/quillon and gets to its first-run wizard, then is ended.
TEST_F(PackageTest, InstalledProgramStartsFromItsOwnResources)
{
    const QString program = Installed(QStringLiteral("bin/quillon"));
    const QString resources = Installed(QStringLiteral("share/quillon/"));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = CleanEnvironment();
    environment.insert(QStringLiteral("QUILLON_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/xdg"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(60000)) << first.errorString().toStdString();

    // Seeding starts once the program holds its single-instance guard.
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(home.filePath(QStringLiteral("dll/Strings.DAT"))) && clock.elapsed() < kStartTimeoutMs) {
        ASSERT_EQ(first.state(), QProcess::Running) << "the installed program ended early:\n"
                                                    << first.readAllStandardError().toStdString();
        first.waitForFinished(200);
    }
    // A second start asks the first for its window; the first says so once its window is made
    // and its event loop (here the first-run wizard's) runs.
    while (!said.contains("a second start asked for the window") && clock.elapsed() < kStartTimeoutMs) {
        ASSERT_EQ(first.state(), QProcess::Running) << "the installed program ended early:\n"
                                                    << QByteArray(said + first.readAllStandardError()).toStdString();
        const ToolRun second = RunTool(program, {}, 60000, environment);
        EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
        first.waitForReadyRead(1000);
        said += first.readAllStandardError();
    }
    const bool started = said.contains("a second start asked for the window");
    first.terminate();
    if (!first.waitForFinished(60000)) {
        first.kill();
        first.waitForFinished(10000);
    }
    ASSERT_TRUE(started) << "no window within the time limit:\n" << said.toStdString();
    EXPECT_TRUE(first.exitStatus() == QProcess::NormalExit || first.exitCode() == SIGTERM)
        << "ended by signal " << first.exitCode();

    // Seeded from the installed resources, pictures included; the source tree has none.
    const QStringList shipped = FilesBelow(resources);
    ASSERT_TRUE(shipped.contains(QStringLiteral("bmp/splash.bmp")))
        << "the package has no share/quillon with its pictures: " << shipped.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral(QUILLON_SOURCE_DIR "/resources/bmp/splash.bmp")));
    for (const QString& file : shipped) {
        EXPECT_EQ(Digest(home.path() + QLatin1Char('/') + file), Digest(resources + file))
            << file.toStdString() << " not seeded from the installed resources";
    }
}

// The program's plug-in look-up, run from the installed bin/ folder: a probe built on the same
// look-up code is put beside the installed program and calls the picture library as the
// program does.
TEST_F(PackageTest, PlugInIsFoundInTheInstalledPrivateFolder)
{
    // A root of its own, so the probe never shows up among the package's files.
    const QString root = Work() + QStringLiteral("probe-root/");
    ASSERT_EQ(Unpack(s_package, root), QString());
    const QString probe = root + QStringLiteral("usr/bin/quillon-lookup-probe");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_LOOKUP_PROBE), probe));
    const QString plugin =
        QFileInfo(root + QStringLiteral("usr/") + kPluginDir + QStringLiteral("/liblantern.so")).canonicalFilePath();
    ASSERT_FALSE(plugin.isEmpty());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = CleanEnvironment();
    // A fresh home has no dll/ of its own to find the library in.
    environment.insert(QStringLiteral("QUILLON_HOME"), home.path());
    // The dynamic loader's own account of the files it opens.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));

    const auto runProbe = [&](QString* loader) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(probe, {});
        EXPECT_TRUE(process.waitForFinished(kToolTimeoutMs)) << process.errorString().toStdString();
        EXPECT_EQ(process.exitCode(), 0);
        *loader = QString::fromLocal8Bit(process.readAllStandardError());
        return QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    };

    QString loader;
    QStringList said = runProbe(&loader);
    EXPECT_TRUE(said.contains(QStringLiteral("lantern ") + plugin)) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("box 3 2 4 3"))) << "the library answered the call";
    EXPECT_TRUE(said.contains(QStringLiteral("resources ") + QFileInfo(root + QStringLiteral("usr/share/quillon"))
                                                                   .canonicalFilePath() + QLatin1Char('/')))
        << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(loader.contains(QStringLiteral("file=") + plugin + QStringLiteral(" [0];  dynamically loaded by")))
        << "the loader never opened " << plugin.toStdString();

    // Without the installed library nothing else stands in for it (the build's copy included).
    ASSERT_TRUE(QFile::remove(plugin));
    said = runProbe(&loader);
    EXPECT_TRUE(said.contains(QStringLiteral("lantern "))) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("box 0 0 0 0"))) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(loader.contains(QStringLiteral("liblantern.so")));
}

} // namespace
