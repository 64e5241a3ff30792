#pragma once
// Form3: the About box, shown modal.
#include <QDialog>

class Form3 : public QDialog {
    Q_OBJECT
public:
    explicit Form3(QWidget *parent = nullptr);
};
