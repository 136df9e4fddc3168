/*
 * Scans words for letters and digits and folds them to comparable keys. key() is position()
 * followed by keyOf(), so its result can be compared directly with a typed character put through
 * keyOf().
 */
#include "first.letter.h"

namespace FirstLetter {

qsizetype position(const QString &word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word.at(i).isLetterOrNumber())
            return i;
    }
    return -1;
}

qsizetype lastPosition(const QString &word)
{
    // For an empty word i starts at -1 and the loop is skipped.
    for (qsizetype i = word.size() - 1; i >= 0; --i) {
        if (word.at(i).isLetterOrNumber())
            return i;
    }
    return -1;
}

bool isPunctuationOnly(const QString &word)
{
    return position(word) < 0;
}

QChar keyOf(QChar typed)
{
    if (!typed.isLetterOrNumber())
        return {};
    // The canonical decomposition puts the base letter first.
    return QString(typed).normalized(QString::NormalizationForm_D).at(0).toLower();
}

QChar key(const QString &word)
{
    const qsizetype at = position(word);
    return at < 0 ? QChar() : keyOf(word.at(at));
}

} // namespace FirstLetter
