#pragma once
// The desktop's answers to the lister: registered or MIME type names, and the icon theme's
// pictures, with the generic file picture for a file that has none.
#include "explorer/folder_listing.h"

#include <QFileIconProvider>

namespace explorer {

class DesktopFileTypes : public FileTypeProvider {
public:
    QString typeName(const QString &path) override;
    QIcon icon(const QString &path) override;

private:
    QFileIconProvider m_icons;
};

} // namespace explorer
