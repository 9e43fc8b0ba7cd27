#include "shell/windows/automationservice.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <stdexcept>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/datasource.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "documents/windows/documentpage.h"
#include "shell/automation.h"
#include "shell/windows/mainwindow.h"

namespace {

Q_LOGGING_CATEGORY(lcAutomation, "quillon.automation")

constexpr int kContactsModule = 1;
constexpr int kCalendarModule = 5;
constexpr int kDocumentsModule = 7;

// The introspection XML compiled in from resources/dbus/.
const QString kInterfaceXmlResource = QStringLiteral(":/quillon/dbus/org.quillon.ITSelk.xml");

// A member the user's work would be disturbed by: while a modal window is up (a dialog, the
// progress window of an import or a mass e-mail) its event loop would run the call midway.
bool OtherWorkRunning()
{
    return QApplication::activeModalWidget() != nullptr;
}

bool CallerConnected(const QDBusMessage& call, const QDBusConnection& connection)
{
    QDBusConnectionInterface* bus = connection.interface();
    // A peer-to-peer connection has no bus to ask: its caller is the other end.
    if (!bus || call.service().isEmpty())
        return true;
    const QDBusReply<bool> registered = bus->isServiceRegistered(call.service());
    return !registered.isValid() || registered.value();
}

} // namespace

TAutomationService::TAutomationService(TfrmMain& window, QObject* parent)
    : QDBusVirtualObject(parent)
    , m_window(window)
    , m_connection(QString())
{
}

TAutomationService::~TAutomationService()
{
    Unregister();
}

bool TAutomationService::Register(QDBusConnection connection, QString* why)
{
    Unregister();
    if (!connection.isConnected()) {
        *why = QStringLiteral("no session bus: %1").arg(connection.lastError().message());
        return false;
    }
    // The object first, so a call that started the program finds it once the name is there.
    if (!connection.registerVirtualObject(Automation::kObjectPath, this, QDBusConnection::SingleNode)) {
        *why = QStringLiteral("the object %1 is taken on this connection").arg(Automation::kObjectPath);
        return false;
    }
    if (!connection.registerService(Automation::kServiceName)) {
        connection.unregisterObject(Automation::kObjectPath);
        const QDBusError error = connection.lastError();
        *why = error.isValid() ? QStringLiteral("the name %1 could not be taken: %2")
                                     .arg(Automation::kServiceName, error.message())
                               : QStringLiteral("the name %1 is taken by another program on this bus")
                                     .arg(Automation::kServiceName);
        return false;
    }
    m_connection = connection;
    m_registered = true;
    return true;
}

void TAutomationService::Unregister()
{
    if (!m_registered)
        return;
    m_connection.unregisterService(Automation::kServiceName);
    m_connection.unregisterObject(Automation::kObjectPath);
    m_connection = QDBusConnection(QString());
    m_registered = false;
}

QString TAutomationService::InterfaceXml()
{
    QFile file(kInterfaceXmlResource);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString xml = QString::fromUtf8(file.readAll());
    const qsizetype begin = xml.indexOf(QLatin1String("<interface"));
    const QLatin1String endTag("</interface>");
    const qsizetype end = xml.lastIndexOf(endTag);
    if (begin < 0 || end < begin)
        return QString();
    return xml.mid(begin, end + endTag.size() - begin) + QLatin1Char('\n');
}

QString TAutomationService::introspect(const QString& path) const
{
    Q_UNUSED(path)
    static const QString xml = InterfaceXml();
    return xml;
}

bool TAutomationService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Introspection, properties and peer calls are the connection's own business.
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != Automation::kInterface)
        return false;
    const QDBusMessage reply = Answer(message, connection);
    if (message.isReplyRequired() && reply.type() != QDBusMessage::InvalidMessage)
        QDBusConnection(connection).send(reply);
    return true;
}

QDBusMessage TAutomationService::Answer(const QDBusMessage& call, const QDBusConnection& connection)
{
    const Automation::Member* member = Automation::FindMember(call.member());
    if (!member)
        return call.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("%1 has no member %2").arg(Automation::kInterface, call.member()));
    if (call.signature() != member->in)
        return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("%1 takes (%2), not (%3)")
                                                                  .arg(member->name, member->in, call.signature()));
    const bool merge = member->feature == TFeature::WordMerge;
    const bool pluggedIn = !merge || (mergeWordTemplate && fieldLists);
    if (!IsFeatureAvailable(member->feature) || !pluggedIn)
        return call.createErrorReply(QString(Automation::kErrorNotAvailable), Automation::NotAvailableMessage(*member));
    if (member->refusedWhileBusy && OtherWorkRunning())
        return call.createErrorReply(QString(Automation::kErrorBusy),
                                     QStringLiteral("%1 refused: Quillon is busy with a dialog or a long task")
                                         .arg(member->name));
    // A caller that waited for the answer and has gone meanwhile (it gave up, it was ended)
    // changes nothing: nobody would learn what was done.
    if (member->refusedWhileBusy && call.isReplyRequired() && !CallerConnected(call, connection))
        return QDBusMessage();
    if (thread() != QThread::currentThread())
        return call.createErrorReply(QString(Automation::kErrorFailed),
                                     QStringLiteral("%1 arrived off the main thread").arg(member->name));

    const QList<QVariant> args = call.arguments();
    const QString name = member->name;
    try {
        if (name == QLatin1String("IsActive"))
            return call.createReply(IsActive());
        if (name == QLatin1String("LocateContact"))
            return call.createReply(LocateContact(args.at(0).toInt()));
        if (name == QLatin1String("StartCalender")) {
            // The answer is always 0; it goes before the switch, so a question the calendar
            // asks on its first showing keeps the caller waiting for nobody.
            QMetaObject::invokeMethod(this, [this] { StartCalender(); }, Qt::QueuedConnection);
            return call.createReply(0);
        }
        if (name == QLatin1String("AddRegTime"))
            return call.createReply(AddRegTime(args.at(0).toDouble(), args.at(1).toInt(), args.at(2).toString()));
        if (name == QLatin1String("MergeWordDot")) {
            mergeWordTemplate(args.at(0).toString());
            return call.createReply(0);
        }
        if (name == QLatin1String("GetVeldNamen")) {
            const std::array<QString, 3> lists = fieldLists();
            return call.createReply(QList<QVariant>{lists[0], lists[1], lists[2]});
        }
    } catch (const std::exception& e) {
        qCWarning(lcAutomation, "%s failed: %s", qPrintable(name), e.what());
        return call.createErrorReply(QString(Automation::kErrorFailed),
                                     QStringLiteral("%1 failed: %2").arg(member->name, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return call.createErrorReply(QString(Automation::kErrorFailed),
                                     QStringLiteral("%1 failed unexpectedly").arg(member->name));
    }
    return call.createErrorReply(QString(Automation::kErrorFailed),
                                 QStringLiteral("%1 has no implementation").arg(member->name));
}

bool TAutomationService::AdministrationOpen() const
{
    const TAdministration* admin = m_window.Administration();
    return admin && admin->Status() == asOpen && m_window.DataModule() && m_window.DataModule()->Database();
}

bool TAutomationService::IsActive() const
{
    return QApplication::activeWindow() == &m_window;
}

bool TAutomationService::LocateContact(int conId)
{
    if (!Automation::IsContactId(conId) || !AdministrationOpen())
        return false;
    if (m_window.CurrentModule() > kContactsModule)
        m_window.SwitchModule(kContactsModule, 1, -1);
    TDataSource* source = m_window.CurrentDataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return false;
    // A failed locate leaves the current record where it was.
    return dataSet->Locate(dataSet->Field(0)->FieldName(), QVariant(conId));
}

int TAutomationService::StartCalender()
{
    m_window.SwitchModule(kCalendarModule, 1, -1);
    return 0;
}

bool TAutomationService::AddRegTime(double delta, int facId, const QString& pLine)
{
    // Bad input changes nothing: no module switch, no document loaded.
    if (!Automation::RegTimeArgumentsValid(delta, facId, pLine) || !AdministrationOpen())
        return false;
    Tdm& dm = *m_window.DataModule();
    if (!Automation::DocumentExists(*dm.Database(), facId))
        return false;

    // 1. A pending edit of the current record is posted.
    if (TDataSource* source = m_window.CurrentDataSource(); source && source->DataSet()) {
        TDataSet* current = source->DataSet();
        const TDataSetState state = current->State();
        if ((state == TDataSetState::Edit || state == TDataSetState::Insert) && !current->Post())
            return false;
    }
    // 2. The documents module, or the document being edited saved.
    if (m_window.CurrentModule() != kDocumentsModule)
        m_window.SwitchModule(kDocumentsModule, 1, -1);
    else if (TFactuur* open = m_window.Factuur(); open && open->State() == TFactuur::Edit && !open->SaveLines())
        return false;
    TFactuur* factuur = m_window.Factuur();
    TDocumentPage* page = m_window.DocumentPage();
    if (m_window.CurrentModule() != kDocumentsModule || !factuur || !page)
        return false;

    // 3. The document, when another one is held.
    if (factuur->Header().F_ID != facId) {
        // The scroll loads and shows the document found; the engine is asked only when not.
        if (dm.TabFact->Locate(QStringLiteral("F_ID"), QVariant(facId)) && factuur->Header().F_ID != facId
            && page->reshowDocument)
            page->reshowDocument();
    }
    // 4 and 5. The first line equal to p_line without its quantity and line identifier.
    if (factuur->Header().F_ID != facId)
        return false;
    QStringList lineTexts;
    lineTexts.reserve(factuur->LineCount());
    for (const LineRecord& line : factuur->Lines())
        lineTexts.append(line.Text());
    const int index = Automation::FirstMatchingLine(lineTexts, pLine);
    if (index < 0)
        return false;
    const std::optional<QString> quantity = Automation::AddToQuantity(factuur->Line(index).Field(LF_QUANTITY), delta);
    // A locked document keeps its lines (its stock has moved with them).
    if (!quantity || !factuur->BeginLineChanges())
        return false;
    factuur->SetLineField(index, LF_QUANTITY, *quantity);
    page->SetCellText(index, LF_QUANTITY, *quantity);
    // The totals on screen follow the new quantity, as the saved ones do.
    factuur->ComputeTotals(factuur->LastRate(), true);
    if (!factuur->SaveLines())
        throw std::runtime_error("the document was not saved");
    return true;
}

std::unique_ptr<TAutomationService> OfferAutomation(TfrmMain& window)
{
    auto service = std::make_unique<TAutomationService>(window);
    QString why;
    if (!service->Register(QDBusConnection::sessionBus(), &why)) {
        qCInfo(lcAutomation, "the automation interface is not offered: %s", qPrintable(why));
        return nullptr;
    }
    return service;
}
