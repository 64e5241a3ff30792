#pragma once
// Form4: the code-snippet window ("Ventana de códigos"): twelve tabs of ready-made Lua
// Player code that "Insertar" writes into the document of the latest "Nuevo".
#include "controls/tool_window.h"

#include <array>
#include <utility>
#include <vector>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace tools {
class TabControl;
struct SnippetEntry;
} // namespace tools

class Form4 : public ToolWindow {
    Q_OBJECT
public:
    Form4();

    tools::TabControl *SSTab1;
    QComboBox *Combo1;             // "Controles"
    QComboBox *Combo2;             // "Sonido"
    QPushButton *KewlButtons1;     // "Insertar"
    QPushButton *KewlButtons2;     // "Cerrar"

    void KewlButtons1_Click();
    void KewlButtons2_Click();

    // The entry that "Insertar" would write now, or null.
    const tools::SnippetEntry *chosenEntry() const;

private:
    struct Page {
        QComboBox *list = nullptr;
        std::vector<std::pair<QRadioButton *, const tools::SnippetEntry *>> options;
    };

    void Form_Load();
    QWidget *buildPage(int tab);
    void buildOptions(int tab, QWidget *frame);
    void buildList(int tab, QWidget *frame);

    std::array<Page, 12> m_pages;
};
