/*
 * Builds a window in which a choice flows from drive to folder to file. A new drive resets the
 * folder list, a folder change resets the file list, and a click on a file decodes it into the box
 * that m_target returns at that moment. The reader is made once and reused, while the surface
 * around the box is replaced at each click.
 */
#include "png/png_browser.h"

#include "controls/drive_list.h"
#include "controls/folder_lists.h"
#include "controls/picture_box.h"
#include "platform/message_box.h"
#include "png/bitmap_draw.h"
#include "png/png_reader.h"

#include <QGroupBox>
#include <QPushButton>

Form6::Form6() : ToolWindow(QString(49, ' ') + "Imágenes .PNG", 6285, 3075)
{
    setObjectName("Form6");
    QWidget *c = client();
    c->setFont(QFont("Arial", 8));
    auto *frame1 = placed(new QGroupBox(c), "Frame1", 0, 0, 6255, 3015);
    Drive1 = placed(new controls::DriveList(frame1), "Drive1", 120, 240, 2055, 315);
    Dir1 = placed(new controls::DirList(frame1), "Dir1", 120, 600, 3495, 2115);
    File1 = placed(new controls::FileList(frame1), "File1", 3600, 240, 2535, 2625);
    KewlButtons5 = placed(new QPushButton("&Cerrar", frame1), "KewlButtons5", 2400, 240, 1095, 255);
    // Set before any signal is connected, so the first Drive1_Change has a drive to compare with
    // and to fall back on.
    m_drive = Drive1->Drive();

    connect(Drive1, &QComboBox::activated, this, &Form6::Drive1_Change);
    connect(Dir1, &controls::DirList::Change, this, &Form6::Dir1_Change);
    connect(Dir1, &controls::DirList::unreadable, this, &Form6::refuseFolder);
    connect(File1, &controls::FileList::Click, this, &Form6::File1_Click);
    connect(KewlButtons5, &QPushButton::clicked, this, &Form6::KewlButtons5_Click);
    Form_Load();
}

// Defined here, where LoadPNG and BoxSurface are complete types; the header only declares them,
// and unique_ptr needs the full type to delete.
Form6::~Form6() = default;

void Form6::Form_Load()
{
    File1->setPattern("*.png");
    centreOnHost();
}

// A drive that cannot be listed keeps the folder list where it was, and the drive with it.
// The list reports every choice, also of the drive already chosen, which changes nothing.
void Form6::Drive1_Change()
{
    const QString drive = Drive1->Drive();
    if (drive == m_drive)
        return;
    if (Dir1->setPath(drive)) {
        m_drive = drive;
        return;
    }
    // QComboBox::activated reports user choices only, so putting the old drive back does not call
    // this slot again.
    Drive1->setDrive(m_drive);
    platform::msgBox("La unidad no está disponible:\n" + drive, platform::vbExclamation, "Qmark", this);
}

void Form6::Dir1_Change()
{
    if (!File1->setFileName(Dir1->Path()))
        refuseFolder(Dir1->Path());
}

void Form6::refuseFolder(const QString &path)
{
    platform::msgBox("No se puede leer la carpeta:\n" + path, platform::vbExclamation, "Qmark", this);
}

void Form6::File1_Click()
{
    const QString name = File1->FileName();
    if (name.isEmpty())
        return;
    controls::PictureBox *box = m_target ? m_target() : nullptr;
    if (!box)
        return;
    box->setPicture(QImage());
    if (!m_loader)
        m_loader = std::make_unique<png::LoadPNG>();
    // LoadPNG holds its surfaces as plain pointers, so the surface must outlive this call;
    // replacing it destroys the previous one, hence the options are given again before OpenPNG.
    m_surface = std::make_unique<png::BoxSurface>(box);
    png::useBrowserOptions(*m_loader, *m_surface);
    // The root's path already ends in "/"; a doubled separator names the same file.
    m_loader->OpenPNG((File1->Path() + "/" + name).toStdString());
}

void Form6::KewlButtons5_Click() { close(); }
