#include "controls/common_dialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QShortcut>

namespace controls {
namespace {
CommonDialog::Responder &responder()
{
    static CommonDialog::Responder r;
    return r;
}

// Qt's own dialog deletes files and whole folders for good (Delete key, context menu) and
// renames them in place; these dialogs only choose a file. The save dialog keeps "new folder"
// where Qt's parts for deleting and renaming can be found and turned off, else it is made
// read-only as the open dialog is.
void offerNoDeleteOrRename(QFileDialog &dialog, CommonDialog::Kind kind)
{
    QList<QObject *> parts;
    for (QAction *action : dialog.findChildren<QAction *>())
        if (action->objectName() == u"qt_delete_action" || action->objectName() == u"qt_rename_action")
            parts << action;
    for (QShortcut *shortcut : dialog.findChildren<QShortcut *>())
        if (shortcut->key() == QKeySequence::Delete)
            parts << shortcut;
    const QList<QAbstractItemView *> views = dialog.findChildren<QAbstractItemView *>();
    if (kind == CommonDialog::Kind::Open || parts.size() != 4 || views.isEmpty()) {
        dialog.setOption(QFileDialog::ReadOnly);
        return;
    }
    for (QObject *part : parts) {
        if (auto *action = qobject_cast<QAction *>(part))
            action->setVisible(false);
        else
            static_cast<QShortcut *>(part)->setEnabled(false);
    }
    // A new folder is still named in place: that edit is started by the dialog itself.
    for (QAbstractItemView *view : views)
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Qt's dialog reads a typed name holding double quotes as a list of quoted names
// ('mi "demo".lua' would save as "demo"): a name to save under is taken as written.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The chosen file: the typed name as written in a save dialog, else Qt's choice.
    QString chosen() const { return m_typed.isEmpty() ? selectedFiles().value(0) : m_typed; }

protected:
    void accept() override
    {
        auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (acceptMode() != AcceptSave || !typed.contains('"')) {
            QFileDialog::accept();
            return;
        }
        const QString path = directory().absoluteFilePath(typed);
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            edit->clear();
            return;
        }
        m_typed = path;
        QDialog::accept();
    }

private:
    QString m_typed;
};

} // namespace

void CommonDialog::setResponder(Responder r) { responder() = std::move(r); }

QStringList nameFiltersFrom(const QString &filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        out << (parts[i].contains(parts[i + 1]) ? parts[i] : parts[i] + " (" + pattern + ")");
    }
    if (out.isEmpty() && !filter.isEmpty())
        out << filter;
    return out;
}

QString CommonDialog::FileTitle() const { return FileName.isEmpty() ? QString() : QFileInfo(FileName).fileName(); }

bool CommonDialog::ShowOpen(QWidget *parent) { return show(Kind::Open, parent); }
bool CommonDialog::ShowSave(QWidget *parent) { return show(Kind::Save, parent); }

bool CommonDialog::show(Kind kind, QWidget *parent)
{
    QString chosen;
    if (responder()) {
        chosen = responder()({kind, DialogTitle, Filter, FileName, InitDir});
    } else {
        FileDialog dialog(parent, DialogTitle);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(kind == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Replacing a file is the caller's question to ask, or not.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(nameFiltersFrom(Filter));
        dialog.setDirectory(InitDir.isEmpty() ? QDir::current() : QDir(InitDir));
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        offerNoDeleteOrRename(dialog, kind);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.chosen();
    }
    // A cancel keeps the name last chosen, which the next opening proposes again.
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    // The chosen file's folder becomes the current directory, as the Windows dialog leaves it.
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
    return true;
}

} // namespace controls
