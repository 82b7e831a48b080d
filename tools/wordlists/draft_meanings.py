#!/usr/bin/env python3
"""Drafts meaning rows for words of the game's lists that have none yet.

    tools/wordlists/draft_meanings.py english data/words > english_draft.tsv
    tools/wordlists/draft_meanings.py hindi data/words > hindi_draft.tsv

English rows are WORD<TAB>definition<TAB>Hindi word: the definition is the gloss of the WordNet
sense that is most often met in running text (the sense counts of Debian's wordnet-base), cut to
its first clause; the Hindi word is the first translation that Debian's dict-freedict-eng-hin
gives for the word in that part of speech. Hindi rows are word<TAB>English gloss: the English
headwords under which the same dictionary gives the Hindi word, most common first. Rows already in
data/words/<language>_meanings.tsv are left out, so the draft holds only what a list change added.

A draft is a starting point: every row is read and mended by hand (plain everyday sense, at most
60 characters, nothing offensive) before it goes into the meanings file. Rows the sources cannot
draft are printed with an empty field, marked "?", to be written by hand. Python 3, standard
library only; the two Debian packages are needed only here, never by the build or the tests.
"""

import gzip
import os
import re
import sys
import unicodedata

WORDNET = "/usr/share/wordnet"
FREEDICT = "/usr/share/dictd/freedict-eng-hin.dict.dz"
POS_FILES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}
SS_TYPE = {"1": "n", "2": "v", "3": "a", "4": "r", "5": "a"}
FREEDICT_POS = {"n": "N", "v": "V", "a": "ADJ", "r": "ADV"}
LIMIT = 60


def read_list(path, hindi):
    with open(path, encoding="utf-8") as f:
        words = [line.strip() for line in f if line.strip()]
    return [w.replace(";", "") for w in words] if hindi else words


def existing_keys(words_dir, language):
    path = os.path.join(words_dir, language + "_meanings.tsv")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.split("\t", 1)[0] for line in f if line.strip() and not line.startswith("#")}


def sense_counts():
    """lemma -> pos -> tagged count of that part of speech's first sense."""
    counts = {}
    with open(os.path.join(WORDNET, "cntlist.rev"), encoding="utf-8") as f:
        for line in f:
            key, number, count = line.split()
            lemma, rest = key.split("%", 1)
            if number != "1":
                continue
            pos = SS_TYPE[rest[0]]
            slot = counts.setdefault(lemma, {})
            slot[pos] = slot.get(pos, 0) + int(count)
    return counts


def first_gloss(lemma, pos):
    """The gloss of the first sense of lemma as pos, or None."""
    name = POS_FILES[pos]
    offset = None
    with open(os.path.join(WORDNET, "index." + name), encoding="utf-8") as f:
        for line in f:
            if line.startswith(lemma + " "):
                fields = line.split()
                offset = int(fields[-int(fields[2])])
                break
    if offset is None:
        return None
    with open(os.path.join(WORDNET, "data." + name), "rb") as f:
        f.seek(offset)
        line = f.readline().decode("utf-8")
    gloss = line.split("|", 1)[1].strip()
    gloss = re.split(r';\s*"', gloss)[0]
    return shorten(gloss.split(";")[0].strip())


def shorten(text):
    """Cuts a gloss at a clause boundary so it keeps within the limit."""
    text = re.sub(r"\s*\([^)]*\)", "", text).strip()
    while len(text) > LIMIT:
        cut = max(text.rfind(", ", 0, LIMIT), text.rfind(" or ", 0, LIMIT))
        if cut <= 0:
            return text[:LIMIT].rsplit(" ", 1)[0]
        text = text[:cut]
    return text


def loose(hindi):
    """A spelling key that ignores nukta and candrabindu, which the dictionary often omits."""
    text = unicodedata.normalize("NFD", hindi).replace("\u093c", "")
    return text.replace("\u0901", "\u0902")


def freedict_entries():
    """(headword, POS) -> translations in order, and Hindi word -> English headwords."""
    with gzip.open(FREEDICT, "rt", encoding="utf-8") as f:
        lines = f.read().split("\n")
    forward, backward, head = {}, {}, None
    for line in lines:
        match = re.match(r"^(\S.*?) /.*?/ <(\w+)>", line)
        if match:
            head = (match.group(1), match.group(2))
            continue
        sense = re.match(r"^\d+\. (.*)", line)
        if not sense or head is None:
            continue
        for word in re.split(r"[,;/]", re.sub(r"[\[({].*?[\])}]", "", sense.group(1))):
            word = word.strip()
            if word and "~" not in word and " " not in word:
                forward.setdefault(head, []).append(word)
                backward.setdefault(loose(word), []).append(head[0])
    return forward, backward


def draft_english(words, forward, counts):
    for word in words:
        lemma = word.lower()
        by_pos = counts.get(lemma, {})
        order = sorted(POS_FILES, key=lambda p: -by_pos.get(p, 0))
        gloss, hindi = None, None
        for pos in order:
            gloss = first_gloss(lemma, pos)
            if gloss:
                hindi = (forward.get((lemma, FREEDICT_POS[pos])) or [None])[0]
                break
        if not hindi:
            for key, values in forward.items():
                if key[0] == lemma:
                    hindi = values[0]
                    break
        print(f"{word}\t{gloss or '?'}\t{hindi or '?'}")


def draft_hindi(words, backward, counts):
    def common(english):
        return -sum(counts.get(english.lower(), {}).values())

    for word in words:
        heads = sorted(set(backward.get(loose(word), [])), key=common)
        print(f"{word}\t{', '.join(heads[:3]) if heads else '?'}")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("english", "hindi"):
        sys.exit("usage: draft_meanings.py english|hindi WORDS_DIR")
    language, words_dir = sys.argv[1], sys.argv[2]
    hindi = language == "hindi"
    words = []
    for name in (language + ".txt", language + "_hard.txt"):
        for word in read_list(os.path.join(words_dir, name), hindi):
            if word not in words:
                words.append(word)
    done = existing_keys(words_dir, language)
    words = [w for w in words if w not in done]
    forward, backward = freedict_entries()
    counts = sense_counts()
    if hindi:
        draft_hindi(words, backward, counts)
    else:
        draft_english(words, forward, counts)


if __name__ == "__main__":
    main()
