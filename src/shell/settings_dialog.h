#pragma once
// Form2: the settings dialog ("Configuración"): a blank document at start-up, the file
// explorer's alternative path, and the file-type associations.
#include "controls/tool_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class Form2 : public ToolWindow {
    Q_OBJECT
public:
    Form2();

    QCheckBox *Check1;
    QLineEdit *Text1;
    QPushButton *Command1;      // "Asociar *.qmk"
    QPushButton *KewlButtons4;  // "Asociar *.lua"
    QPushButton *Command2;      // "Aceptar"
    QPushButton *KewlButtons3;  // "Cancelar"

    void Command1_Click();
    void KewlButtons4_Click();
    void Command2_Click();
    void KewlButtons3_Click();

private:
    void Form_Load();
};
