#pragma once
// DriveList: the drive list (Drive1) of the transfer window. It offers the mounted volumes by
// name and root folder, and the choice yields the volume's root folder. Closed, the narrow list
// shows the chosen volume's name; the drop-down and the tooltip show its whole root.
#include <QComboBox>
#include <QList>
#include <functional>

namespace controls {

struct Volume {
    QString name;  // the volume's label; may be empty
    QString root;
};

// What the closed list shows of a volume: its label, else the last part of its root.
QString volumeShortName(const Volume &volume);

class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    // Root folder of the chosen volume; empty when there is none.
    QString Drive() const;
    // Chooses the volume with this root; false when it is not listed.
    bool setDrive(const QString &root);
    // Lists the volumes again, keeping the choice where that volume is still there.
    void refresh();

    // The mounted volumes that are ready, or what the volume source gives.
    static QList<Volume> volumes();
    // Tests list folders of their own as volumes; an empty source restores the mounted ones.
    using VolumeSource = std::function<QList<Volume>()>;
    static void setVolumeSource(VolumeSource source);

    // Sticks come and go: the list is read again each time it opens.
    void showPopup() override;

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;

private:
    void showChoiceInToolTip();
};

} // namespace controls
