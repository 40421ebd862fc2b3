#pragma once

#include <QString>

namespace qv::nfe {

// Where the documents of the distribution service are saved.
class TDownloadConf {
public:
    QString PathDownload;        // empty: the documents folder
    bool SepararPorNome = false; // a sub-folder per name
};

} // namespace qv::nfe
