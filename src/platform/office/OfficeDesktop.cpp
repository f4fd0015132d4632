/*
 * Connects to an office process over a named pipe through a UNO bridge, and keeps the bridge, the
 * office's remote component context and its desktop in Office::Impl, along with an atomic alive
 * flag and a connection counter. tryConnect builds that state. A BridgeListener clears the flag
 * when its own bridge is disposed. connected() also checks the child process, and dropConnection
 * disposes the bridge and clears everything. Configuration values are read and written through the
 * remote context, and each write is converted to the property's declared type and committed
 * separately. The uno accessors call ensureRunning before handing out the context or desktop.
 */
#include "platform/office/OfficeDesktop.h"

#include "platform/office/OfficeProcess.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <cppuhelper/implbase1.hxx>

namespace office {

using namespace office::uno;

namespace {

// Told by the UNO bridge when the connection to the office ends. The bridge
// of an office that died may tell it late, once a new office is connected:
// only the end of the connection it was made for counts.
class BridgeListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    // Keeps raw pointers to Impl's atomics, so these must still exist whenever the bridge calls
    // disposing.
    BridgeListener(std::atomic<bool>* alive, const std::atomic<int>* current, int connection)
        : alive_(alive), current_(current), connection_(connection)
    {
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override
    {
        // If a later tryConnect has raised the counter to 3 and this listener was made for 2, a
        // late disposal of the old bridge leaves the new connection's flag alone.
        if (current_->load() == connection_)
            alive_->store(false);
    }

private:
    std::atomic<bool>* alive_;
    const std::atomic<int>* current_;
    int connection_;
};

// A node of the office's configuration, to read or to change.
Reference<css::uno::XInterface> configurationNode(const Reference<css::uno::XComponentContext>& context,
                                                  const char* path, bool update)
{
    // The provider takes the node path as one named argument; only an update access allows the
    // replaceByName and commitChanges that setConfigValues uses.
    const Any node(css::beans::NamedValue("nodepath", Any(OUString::createFromAscii(path))));
    return css::configuration::theDefaultProvider::get(context)->createInstanceWithArguments(
        update ? OUString("com.sun.star.configuration.ConfigurationUpdateAccess")
               : OUString("com.sun.star.configuration.ConfigurationAccess"),
        Sequence<Any>(&node, 1));
}

// A property's value written as text: the value of the type the property
// is declared with.
Any typedValue(const css::uno::Type& type, const char* text)
{
    const QString t = QString::fromUtf8(text);
    // Only boolean and the three integer classes are converted, and every other class receives the
    // text as a string. Text that does not parse becomes 0, and any text other than exactly "true"
    // becomes false.
    switch (type.getTypeClass()) {
    case css::uno::TypeClass_BOOLEAN: return Any(t == QLatin1StringView("true"));
    case css::uno::TypeClass_SHORT: return Any(sal_Int16(t.toShort()));
    case css::uno::TypeClass_LONG: return Any(sal_Int32(t.toInt()));
    case css::uno::TypeClass_HYPER: return Any(sal_Int64(t.toLongLong()));
    default: return Any(toOU(t));
    }
}

} // namespace

// Returns the value in the same text form a ProfileSetting holds, so keptSettingsHeld can compare
// them directly. An unreadable node, an unknown name or another type class yields an empty string.
QString Office::Impl::configValue(const ProfileSetting& setting)
{
    try {
        Reference<css::container::XNameAccess> node(configurationNode(remote, setting.path, false), UNO_QUERY_THROW);
        const Any value = node->getByName(OUString::createFromAscii(setting.name));
        switch (value.getValueTypeClass()) {
        case css::uno::TypeClass_STRING: return toQ(value.get<OUString>());
        case css::uno::TypeClass_BOOLEAN: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        case css::uno::TypeClass_SHORT:
        case css::uno::TypeClass_LONG:
        // Every integer width is read as sal_Int64, so a short holding 1 comes back as "1".
        case css::uno::TypeClass_HYPER: return QString::number(value.get<sal_Int64>());
        default: break;
        }
    } catch (const css::uno::Exception&) {
        // Not readable: not held.
    }
    return {};
}

// Each setting gets its own node access and commit, so an exception on one (such as an unknown
// property name from getPropertyByName) skips only that setting.
void Office::Impl::setConfigValues(std::span<const ProfileSetting> settings)
{
    for (const ProfileSetting& s : settings) {
        try {
            const Reference<css::uno::XInterface> node = configurationNode(remote, s.path, true);
            const OUString name = OUString::createFromAscii(s.name);
            // The declared type is looked up first, so the replacement carries the property's own
            // type rather than always a string.
            const css::uno::Type type = Reference<css::beans::XPropertySet>(node, UNO_QUERY_THROW)
                                            ->getPropertySetInfo()
                                            ->getPropertyByName(name)
                                            .Type;
            Reference<css::container::XNameReplace>(node, UNO_QUERY_THROW)->replaceByName(name, typedValue(type, s.value));
            Reference<css::util::XChangesBatch>(node, UNO_QUERY_THROW)->commitChanges();
        } catch (const css::uno::Exception&) {
            // Left as it is: whether the office holds what counts is read
            // once it runs again.
        }
    }
}

// A connection counts only while a remote context exists, its bridge has not been disposed and,
// for a child this object started (positive pid), that child has not exited.
bool Office::Impl::connected()
{
    if (!remote.is() || !alive.load())
        return false;
    if (pid > 0 && !childRunning()) {
        // The office we started has ended (crashed, or the user quit it).
        pid = -pid;  // reaped; remember only that the group may linger
        alive.store(false);
        return false;
    }
    return true;
}

void Office::Impl::dropConnection()
{
    if (bridge.is()) {
        try {
            // Disposing the bridge notifies the listener. Exceptions are ignored because the
            // office may already be gone.
            Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)->dispose();
        } catch (const css::uno::Exception&) {
        }
    }
    desktop.clear();
    remote.clear();
    bridge.clear();
    listener.clear();
    alive.store(false);
}

// One attempt to reach an office listening on `pipe`.
bool Office::Impl::tryConnect(const QString& pipe)
{
    try {
        auto local = localContext();
        auto connection = css::connection::Connector::create(local)->connect(
            toOU(QStringLiteral("pipe,name=") + pipe));
        auto factory = css::bridge::BridgeFactory::create(local);
        auto newBridge = factory->createBridge(OUString(), "urp", connection, nullptr);
        Reference<css::uno::XComponentContext> ctx(
            newBridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
        auto newDesktop = css::frame::Desktop::create(ctx);
        // The counter is raised before the listener is made, so the listeners of every earlier
        // bridge now see a current value different from their own.
        const int id = ++connections;
        // The flag is set before the listener is added, so a disposal reported while it is being
        // added is not overwritten afterwards.
        alive.store(true);
        listener = Reference<css::lang::XEventListener>(new BridgeListener(&alive, &connections, id));
        Reference<css::lang::XComponent>(newBridge, UNO_QUERY_THROW)
            ->addEventListener(listener);
        // bridge, remote and desktop are set only after every call that can throw has returned, so
        // a failed attempt leaves those three as they were.
        bridge = newBridge;
        remote = ctx;
        desktop = newDesktop;
        return true;
    } catch (const css::connection::NoConnectException&) {
        return false;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// Documents open in the office.
std::vector<Reference<css::lang::XComponent>> Office::Impl::components()
{
    std::vector<Reference<css::lang::XComponent>> out;
    // Without a desktop, as after dropConnection, the list is empty.
    if (!desktop.is())
        return out;
    try {
        auto e = desktop->getComponents()->createEnumeration();
        while (e->hasMoreElements()) {
            // Elements that are not components are skipped, and an exception midway returns the
            // ones gathered so far.
            Reference<css::lang::XComponent> c(e->nextElement(), UNO_QUERY);
            if (c.is())
                out.push_back(c);
        }
    } catch (const css::uno::Exception&) {
    }
    return out;
}

namespace uno {

// Each accessor calls ensureRunning before reading the member, so the reference belongs to the
// connection that call made or kept.
Reference<css::uno::XComponentContext> context()
{
    Office::instance().ensureRunning();
    return Office::instance().impl().remote;
}

Reference<css::frame::XDesktop2> desktop()
{
    Office::instance().ensureRunning();
    return Office::instance().impl().desktop;
}

// Same as desktop() and context(), but for a given Office instead of Office::instance().
Reference<css::frame::XDesktop2> desktopOf(Office& office)
{
    office.ensureRunning();
    return office.impl().desktop;
}

Reference<css::uno::XComponentContext> contextOf(Office& office)
{
    office.ensureRunning();
    return office.impl().remote;
}

// Starts nothing and only reports the current state, though it may record that a started child has
// ended.
bool connectedTo(Office& office)
{
    return office.impl().connected();
}

} // namespace uno

} // namespace office
