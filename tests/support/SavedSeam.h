#pragma once

#include <QtGlobal>

#include <utility>

/// Keeps what a seam of the program held when it was made and puts it back when it goes, at
/// the end of the test's scope, also after a failed check; so no test needs to know what the
/// program puts into its seams.
template <typename T> class SavedSeam
{
public:
    explicit SavedSeam(T &seam) : m_seam(seam), m_saved(seam) {}
    ~SavedSeam() { m_seam = std::move(m_saved); }
    Q_DISABLE_COPY_MOVE(SavedSeam)

private:
    T &m_seam;
    T m_saved;
};
