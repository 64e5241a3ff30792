#pragma once
// The open and save dialog of the program: a filter "Description|pattern|...", the chosen
// file name (full path) and file title (name alone); a cancelled dialog leaves the name empty.
#include <QString>
#include <functional>

class QWidget;

namespace controls {

class CommonDialog {
public:
    enum class Kind { Open, Save };
    struct Request {
        Kind kind;
        QString title;
        QString filter;
        QString fileName;  // the name proposed
        QString initDir;
    };
    // A responder answers dialogs instead of the user (tests); it returns the chosen path,
    // or an empty string for Cancel.
    using Responder = std::function<QString(const Request &)>;
    static void setResponder(Responder responder);

    QString Filter;
    QString FileName;
    QString DialogTitle;
    QString InitDir;  // empty: the current directory

    QString FileTitle() const;
    // Each returns false when cancelled; FileName then keeps the name last chosen.
    bool ShowOpen(QWidget *parent = nullptr);
    bool ShowSave(QWidget *parent = nullptr);

private:
    bool show(Kind kind, QWidget *parent);
};

// "A|*.a|B|*.b" as Qt name filters ("A (*.a)").
QStringList nameFiltersFrom(const QString &filter);

} // namespace controls
