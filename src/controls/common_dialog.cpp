#include "controls/common_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace controls {
namespace {
CommonDialog::Responder &responder()
{
    static CommonDialog::Responder r;
    return r;
}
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
        QFileDialog dialog(parent, DialogTitle);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(kind == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Replacing a file is the caller's question to ask, or not.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(nameFiltersFrom(Filter));
        dialog.setDirectory(InitDir.isEmpty() ? QDir::current() : QDir(InitDir));
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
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
