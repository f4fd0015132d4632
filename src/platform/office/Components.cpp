/*
 * Wraps the office's document components. It loads a document through the desktop with a silent
 * interaction handler and turns a refusal into a CannotLoad error. It closes documents, reaches a
 * document's frame to show, hide or raise its window, and reads its laid-out page count. The
 * window helpers all reach the frame through frameOf (model, then current controller, then frame)
 * and do nothing when a link is missing. Loaded local files are recorded in the office's
 * documentFiles.
 */
#include "platform/office/Components.h"

#include "platform/office/BoundedStore.h"
#include "platform/office/OfficeDesktop.h"
#include "platform/office/OfficeFailures.h"
#include "platform/office/OfficeProcess.h"
#include "platform/aside/Aside.h"

#include <QFileInfo>
#include <QUrl>

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <rtl/ref.hxx>

namespace office::uno {

Reference<css::lang::XComponent> loadComponent(const OUString& url, const Props& args, const QString& what)
{
    auto desk = desktop();
    // The handler collects what the office asks while loading, so that refused() can quote it
    // instead of a dialog appearing.
    rtl::Reference<QuietInteraction> interaction(new QuietInteraction);
    Props all(args);
    // The caller's arguments are copied with one slot added: for n arguments the handler goes at
    // index n of n+1.
    all.realloc(args.getLength() + 1);
    all.getArray()[args.getLength()] = css::beans::PropertyValue(
        "InteractionHandler", 0, Any(Reference<css::task::XInteractionHandler>(interaction.get())),
        css::beans::PropertyState_DIRECT_VALUE);
    Reference<css::lang::XComponent> doc;
    // Why a document was not loaded: the office's answer, or what it
    // asked; a full disk first, where the office writes the document's
    // lock file and its copy of a template.
    auto refused = [&](const QString& officeText) -> Error {
        const QUrl u(toQ(url));
        // Only a local URL yields a folder to check; a remote URL gives an empty path, which the
        // check below skips, so only the profile is then looked at.
        for (const QString& folder : {u.isLocalFile() ? QFileInfo(u.toLocalFile()).absolutePath() : QString(),
                                      Office::instance().profileFolder()}) {
            if (!folder.isEmpty() && QFileInfo(folder).isDir() && diskNearlyFull(folder, kStoreSlack))
                return Error::noSpace(ErrorKind::CannotLoad, folder);
        }
        QString why = interaction->asked();
        const QString plain = plainOfficeText(officeText);
        // Both texts are joined when they differ: asked "X" and office text "Y" give "X; Y", and
        // identical texts appear once.
        if (why.isEmpty())
            why = plain;
        else if (!plain.isEmpty() && plain != why)
            why += QStringLiteral("; ") + plain;
        // With nothing to say, the error carries `what` alone; otherwise it reads `what (why)`.
        return Error(ErrorKind::CannotLoad, why.isEmpty() ? what : what + QStringLiteral(" (") + why + QLatin1Char(')'));
    };
    try {
        aside::run([&] { doc = desk->loadComponentFromURL(url, "_blank", 0, all); });
    } catch (const css::lang::DisposedException& e) {
        fail(ErrorKind::CannotLoad, e, what, true);
    } catch (const css::uno::Exception& e) {
        // A connection that has gone goes to fail first; the office's message is then no refusal
        // to explain.
        if (!Office::instance().impl().connected())
            fail(ErrorKind::CannotLoad, e, what);
        throw refused(toQ(e.Message));
    }
    // A load that returns no document without throwing is still a refusal; the message then rests
    // on the disk check and what was asked.
    if (!doc.is())
        throw refused(QString());
    // Recorded only after a successful load, so a refused file is never listed.
    noteDocumentFile(url);
    return doc;
}

void closeComponent(const Reference<css::lang::XComponent>& doc)
{
    if (!doc.is())
        return;
    // Every UNO exception is swallowed, so closing a document in an office that has died returns
    // quietly.
    try {
        Reference<css::util::XCloseable> c(doc, UNO_QUERY);
        if (c.is())
            c->close(true);
        else
            doc->dispose();
    } catch (const css::util::CloseVetoException&) {
        // A vetoed close falls back to dispose, whose own failure is ignored too.
        try {
            doc->dispose();
        } catch (const css::uno::Exception&) {
        }
    } catch (const css::uno::Exception&) {
    }
}

namespace {

Reference<css::frame::XFrame> frameOf(const Reference<css::lang::XComponent>& doc)
{
    Reference<css::frame::XModel> model(doc, UNO_QUERY);
    if (!model.is())
        return {};
    auto controller = model->getCurrentController();
    return controller.is() ? controller->getFrame() : Reference<css::frame::XFrame>();
}

} // namespace

bool isVisible(const Reference<css::lang::XComponent>& doc)
{
    try {
        auto frame = frameOf(doc);
        if (!frame.is())
            return false;
        // A window without XWindow2 counts as not visible, as does any UNO exception on the way.
        Reference<css::awt::XWindow2> w(frame->getContainerWindow(), UNO_QUERY);
        return w.is() && w->isVisible();
    } catch (const css::uno::Exception&) {
        return false;
    }
}

void setVisible(const Reference<css::lang::XComponent>& doc, bool visible)
{
    call(ErrorKind::Failed, [&] {
        auto frame = frameOf(doc);
        // A frame without a container window is skipped silently.
        if (frame.is() && frame->getContainerWindow().is())
            frame->getContainerWindow()->setVisible(visible);
    });
}

void activate(const Reference<css::lang::XComponent>& doc)
{
    call(ErrorKind::Failed, [&] {
        auto frame = frameOf(doc);
        if (!frame.is())
            return;
        frame->activate();
        // The frame is activated first, then its window is raised when it supports XTopWindow.
        Reference<css::awt::XTopWindow> top(frame->getContainerWindow(), UNO_QUERY);
        if (top.is())
            top->toFront();
    });
}

void noteDocumentFile(const OUString& url)
{
    const QUrl u(toQ(url));
    if (u.isLocalFile())
        Office::instance().impl().documentFiles.insert(u.toLocalFile());
}

int laidOutPageCount(const Reference<css::lang::XComponent>& doc)
{
    // The view's own count formats the whole document before it counts, as
    // printing does; the view cursor's last page and the document's
    // statistics tell only what is laid out so far.
    Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
    // UNO_QUERY here, unlike the throwing query above, lets a document with no controller end in a
    // readable Failed error.
    Reference<css::beans::XPropertySet> view(model->getCurrentController(), UNO_QUERY);
    if (!view.is())
        throw Error(ErrorKind::Failed, QStringLiteral("у документа нет окна, страницы не сосчитать"));
    sal_Int32 pages = 0;
    // Both a failed extraction and a count of zero or less are refused, so the result is always at
    // least 1.
    if (!(view->getPropertyValue("PageCount") >>= pages) || pages <= 0)
        throw Error(ErrorKind::Failed, QStringLiteral("офисная программа не сообщила число страниц документа"));
    return int(pages);
}

} // namespace office::uno
