#!/usr/bin/env python3
"""Generates the text classes of the app from one JSON source per language.

Each source maps a text identifier to a message. Messages use the ICU message syntax subset the app
needs: `{name}` placeholders, `{count, plural, =0{...} one{...} other{...}}` for counted texts (with
`#` standing for the count), `{kind, select, a{...} other{...}}`, and ICU apostrophe quoting
(`''` is one apostrophe; `'{` starts quoted text).

The template language's source may describe a text with an "@<id>" entry:
    "@greeting": {"description": "...", "placeholders": {"name": {"type": "String"}}}
Placeholder types are "String" and "int"; a plural argument is always an int.

The build fails (exit status 1, one line per problem) when a language misses a text or has one the
template lacks, when a message does not parse, or when its placeholders differ from the template's.
"""

import argparse
import json
import keyword
import os
import re
import sys

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
PLURAL_KEYWORDS = ("zero", "one", "two", "few", "many", "other")
PLACEHOLDER_TYPES = {"String": "QString", "int": "int"}
# Names a text cannot take: members of the generated class and of QObject, and C++ words.
RESERVED = {
    "localeName", "metaObject", "staticMetaObject", "qt_metacast", "qt_metacall", "tr", "parent",
    "setParent", "objectName", "setObjectName", "deleteLater", "destroyed", "objectNameChanged",
    "children", "event", "eventFilter", "connect", "disconnect", "thread", "moveToThread", "property",
    "setProperty", "inherits", "isWidgetType", "isWindowType", "blockSignals", "signalsBlocked",
    "startTimer", "killTimer", "findChild", "findChildren", "dumpObjectInfo", "dumpObjectTree",
    "sender", "senderSignalIndex", "receivers", "isSignalConnected", "installEventFilter",
    "removeEventFilter", "bindingStorage", "isQuickItemType",
    "and", "bitand", "bitor", "compl", "not", "not_eq", "or", "or_eq", "xor", "xor_eq", "alignas",
    "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const", "constexpr",
    "const_cast", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else",
    "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
    "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "private",
    "protected", "public", "register", "reinterpret_cast", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "wchar_t", "while", "concept", "requires", "co_await", "co_return", "co_yield",
    "signals", "slots", "emit", "foreach", "forever",
}


class MessageError(Exception):
    pass


# Message tree: a list of nodes, each one of
#   ("text", str) | ("arg", name) | ("count",) | ("plural", name, [(selector, nodes)])
#   | ("select", name, [(selector, nodes)])


class Parser:
    def __init__(self, text):
        self.text = text
        self.pos = 0

    def fail(self, what):
        raise MessageError(f"{what} at character {self.pos + 1}")

    def peek(self, offset=0):
        index = self.pos + offset
        return self.text[index] if index < len(self.text) else ""

    def parse(self):
        nodes = self.message(in_plural=False, nested=False)
        if self.pos != len(self.text):
            self.fail("unexpected '}'")
        return nodes

    def message(self, in_plural, nested):
        nodes = []
        literal = []

        def flush():
            if literal:
                nodes.append(("text", "".join(literal)))
                literal.clear()

        while self.pos < len(self.text):
            ch = self.peek()
            if ch == "'":
                self.quoted(literal, in_plural)
            elif ch == "{":
                flush()
                nodes.append(self.argument(in_plural))
            elif ch == "}":
                if not nested:
                    self.fail("unexpected '}'")
                break
            elif ch == "#" and in_plural:
                flush()
                nodes.append(("count",))
                self.pos += 1
            else:
                literal.append(ch)
                self.pos += 1
        flush()
        return nodes

    def quoted(self, literal, in_plural):
        following = self.peek(1)
        if following == "'":
            literal.append("'")
            self.pos += 2
            return
        if following not in ("{", "}") and not (in_plural and following == "#"):
            literal.append("'")
            self.pos += 1
            return
        self.pos += 1
        while True:
            if self.pos >= len(self.text):
                self.fail("quoted text without its closing apostrophe")
            ch = self.peek()
            if ch == "'":
                if self.peek(1) == "'":
                    literal.append("'")
                    self.pos += 2
                    continue
                self.pos += 1
                return
            literal.append(ch)
            self.pos += 1

    def skip_blanks(self):
        while self.peek().isspace():
            self.pos += 1

    def word(self, what):
        self.skip_blanks()
        match = IDENTIFIER.match(self.text, self.pos)
        if not match:
            self.fail(f"expected {what}")
        self.pos = match.end()
        return match.group(0)

    def expect(self, ch):
        self.skip_blanks()
        if self.peek() != ch:
            self.fail(f"expected '{ch}'")
        self.pos += 1

    def argument(self, in_plural):
        self.pos += 1  # "{"
        name = self.word("a placeholder name")
        self.skip_blanks()
        if self.peek() == "}":
            self.pos += 1
            return ("arg", name)
        self.expect(",")
        kind = self.word("'plural' or 'select'")
        if kind not in ("plural", "select"):
            self.fail(f"unsupported argument type '{kind}'")
        self.expect(",")
        cases = []
        seen = set()
        while True:
            self.skip_blanks()
            if self.peek() == "}":
                self.pos += 1
                break
            selector = self.selector(kind)
            if selector in seen:
                self.fail(f"selector '{selector}' given twice")
            seen.add(selector)
            self.expect("{")
            body = self.message(in_plural=(kind == "plural") or in_plural, nested=True)
            if self.peek() != "}":
                self.fail("unclosed case")
            self.pos += 1
            cases.append((selector, body))
        if "other" not in seen:
            self.fail(f"'{name}' has no 'other' case")
        return (kind, name, cases)

    def selector(self, kind):
        self.skip_blanks()
        if kind == "plural" and self.peek() == "=":
            match = re.compile(r"=(\d+)").match(self.text, self.pos)
            if not match:
                self.fail("expected a number after '='")
            self.pos = match.end()
            return "=" + str(int(match.group(1)))
        word = self.word("a case selector")
        if kind == "plural" and word not in PLURAL_KEYWORDS:
            self.fail(f"unknown plural category '{word}'")
        return word


def placeholders_of(nodes, found):
    """Collects {name: "plural" | "select" | "arg"} in order of first appearance."""
    for node in nodes:
        if node[0] == "arg":
            found.setdefault(node[1], "arg")
        elif node[0] in ("plural", "select"):
            if found.get(node[1], "arg") not in ("arg", node[0]):
                raise MessageError(f"'{node[1]}' is used both as plural and as select")
            found[node[1]] = node[0]
            for _, body in node[2]:
                placeholders_of(body, found)
    return found


def count_signature(found):
    return {name: ("plural" if use == "plural" else "value") for name, use in found.items()}


class Text:
    def __init__(self, ident, parameters):
        self.ident = ident
        self.parameters = parameters  # [(name, c++ type)]


def read_source(path, problems):
    def unique_keys(pairs):
        seen = {}
        for key, value in pairs:
            if key in seen:
                raise ValueError(f"'{key}' is given twice")
            seen[key] = value
        return seen

    try:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle, object_pairs_hook=unique_keys)
    except (OSError, ValueError) as error:
        problems.append(f"{path}: cannot be read: {error}")
        return None
    if not isinstance(data, dict):
        problems.append(f"{path}: must hold one JSON object")
        return None
    return data


def language_files(source_dir, language):
    """The sources of one language: app_<language>.json first, then each area's <area>_<language>.json."""
    suffix = f"_{language}.json"
    main_name = f"app{suffix}"
    areas = sorted(name for name in os.listdir(source_dir) if name.endswith(suffix) and name != main_name)
    return [os.path.join(source_dir, name) for name in [main_name] + areas]


def read_language(source_dir, language, problems):
    """Joins a language's sources into one (path, texts); a text given in two files is a problem."""
    merged = {}
    origin = {}
    ok = True
    for path in language_files(source_dir, language):
        data = read_source(path, problems)
        if data is None:
            ok = False
            continue
        for key, value in data.items():
            if key in merged:
                problems.append(f"{path}: '{key}' is already given in {origin[key]}")
                ok = False
                continue
            merged[key] = value
            origin[key] = os.path.basename(path)
    if not ok:
        return None
    files = language_files(source_dir, language)
    shown = files[0] if len(files) == 1 else os.path.join(source_dir, f"*_{language}.json")
    return (shown, merged)


def build_model(sources, template, problems):
    """Parses every message; returns (texts in template order, {language: {id: nodes}})."""
    parsed = {}
    for language, (path, data) in sources.items():
        messages = {}
        for key, value in data.items():
            if key.startswith("@"):
                if language != template:
                    problems.append(f"{path}: '{key}': descriptions belong in the template language's file")
                continue
            if not isinstance(value, str):
                problems.append(f"{path}: '{key}': the message must be a text")
                continue
            try:
                messages[key] = Parser(value).parse()
            except MessageError as error:
                problems.append(f"{path}: '{key}': {error}")
        parsed[language] = messages

    template_path, template_data = sources[template]
    texts = []
    for ident in (k for k in template_data if not k.startswith("@")):
        if not IDENTIFIER.fullmatch(ident) or ident in RESERVED or keyword.iskeyword(ident):
            problems.append(f"{template_path}: '{ident}' cannot name a text")
            continue
        if ident not in parsed[template]:
            continue
        try:
            found = placeholders_of(parsed[template][ident], {})
        except MessageError as error:
            problems.append(f"{template_path}: '{ident}': {error}")
            continue
        meta = template_data.get("@" + ident, {})
        declared = meta.get("placeholders", {}) if isinstance(meta, dict) else {}
        for name in declared:
            if name not in found:
                problems.append(f"{template_path}: '{ident}': placeholder '{name}' is described but not used")
        parameters = []
        for name in list(declared) + [n for n in found if n not in declared]:
            if name not in found:
                continue
            if found[name] == "plural":
                cpp_type = "int"
                given = declared.get(name, {}).get("type", "int")
                if given != "int":
                    problems.append(f"{template_path}: '{ident}': plural argument '{name}' must be an int")
            else:
                given = declared.get(name, {}).get("type", "String")
                if given not in PLACEHOLDER_TYPES:
                    problems.append(f"{template_path}: '{ident}': placeholder '{name}' has unknown type '{given}'")
                    continue
                if found[name] == "select" and given != "String":
                    problems.append(f"{template_path}: '{ident}': select argument '{name}' must be a String")
                cpp_type = PLACEHOLDER_TYPES[given]
            if not IDENTIFIER.fullmatch(name) or name in RESERVED:
                problems.append(f"{template_path}: '{ident}': '{name}' cannot name a placeholder")
            parameters.append((name, cpp_type))
        texts.append(Text(ident, parameters))

    template_ids = [k for k in template_data if not k.startswith("@")]
    for language, (path, data) in sources.items():
        if language == template:
            continue
        ids = [k for k in data if not k.startswith("@")]
        for ident in template_ids:
            if ident not in data:
                problems.append(f"{path}: missing text '{ident}'")
        for ident in ids:
            if ident not in template_data:
                problems.append(f"{path}: text '{ident}' is not in the {template} source")
        for text in texts:
            if text.ident not in parsed[language] or text.ident not in parsed[template]:
                continue
            try:
                theirs = count_signature(placeholders_of(parsed[language][text.ident], {}))
            except MessageError as error:
                problems.append(f"{path}: '{text.ident}': {error}")
                continue
            ours = count_signature(placeholders_of(parsed[template][text.ident], {}))
            if theirs != ours:
                problems.append(
                    f"{path}: '{text.ident}': placeholders {describe(theirs)} differ from the "
                    f"{template} source's {describe(ours)}")
    return texts, parsed


def describe(signature):
    if not signature:
        return "(none)"
    return ", ".join(f"{{{n}}}" if use == "value" else f"{{{n}, plural}}" for n, use in sorted(signature.items()))


# ---- C++ output ---------------------------------------------------------------------------------


def cpp_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append(f"\\x{ord(ch):02x}")
        elif ord(ch) > 0x7E:
            out.append(f"\\u{ord(ch):04x}" if ord(ch) <= 0xFFFF else f"\\U{ord(ch):08x}")
        else:
            out.append(ch)
    return 'QStringLiteral("' + "".join(out) + '")'


def value_expression(name, types, count_name):
    if name == "#":
        return f"QString::number({count_name})"
    return f"QString::number({name})" if types[name] == "int" else name


def expression(nodes, types, count_name):
    if not nodes:
        return "QString()"
    parts = []
    for node in nodes:
        if node[0] == "text":
            parts.append(cpp_string(node[1]))
        elif node[0] == "arg":
            parts.append(value_expression(node[1], types, count_name))
        elif node[0] == "count":
            if count_name is None:
                raise MessageError("'#' outside a plural")
            parts.append(value_expression("#", types, count_name))
        elif node[0] == "plural":
            parts.append(plural_expression(node, types))
        else:
            parts.append(select_expression(node, types, count_name))
    if len(parts) == 1:
        return parts[0] if nodes[0][0] != "arg" or types[nodes[0][1]] == "int" else f"QString({parts[0]})"
    return "QString(" + parts[0] + ") + " + " + ".join(parts[1:])


def plural_expression(node, types):
    _, name, cases = node
    selectors = []
    for selector, _ in cases:
        if selector.startswith("="):
            selectors.append(f"l10n::PluralCase::exactly({selector[1:]})")
        else:
            selectors.append(f"l10n::PluralCase::{selector}()")
    lines = [f"[&]() -> QString {{ switch (l10n::selectPluralCase(localeName(), {name}, {{{', '.join(selectors)}}})) {{"]
    for index, (selector, body) in enumerate(cases):
        if selector != "other":
            lines.append(f"case {index}: return {expression(body, types, name)};")
    other = next(body for selector, body in cases if selector == "other")
    lines.append(f"default: return {expression(other, types, name)};")
    lines.append("} }()")
    return " ".join(lines)


def select_expression(node, types, count_name):
    _, name, cases = node
    branches = []
    for selector, body in cases:
        if selector == "other":
            continue
        branches.append(f"if ({name} == QLatin1String(\"{selector}\")) return {expression(body, types, count_name)};")
    other = next(body for s, body in cases if s == "other")
    return "[&]() -> QString { " + " ".join(branches) + f" return {expression(other, types, count_name)}; }}()"


HEADER_NOTE = "// Generated by app/l10n/generate_texts.py from app/l10n/app_<language>.json. Do not edit.\n"


def class_name(language):
    return "AppLocalizations" + language[:1].upper() + language[1:]


def signature(text):
    return ", ".join(f"{'const QString&' if t == 'QString' else t} {n}" for n, t in text.parameters)


def base_header(texts, languages):
    lines = [HEADER_NOTE, "#pragma once", "", "#include <QObject>", "#include <QString>", "#include <QtQml/qqmlregistration.h>", "#include <utility>", "",
             "namespace velmorant {", "",
             "// The texts of one language. Immutable: a change of language hands out another object.",
             "class AppLocalizations : public QObject {", "    Q_OBJECT", "    QML_ELEMENT",
             '    QML_UNCREATABLE("Texts come from the active localization.")',
             "    Q_PROPERTY(QString localeName READ localeName CONSTANT)"]
    for text in texts:
        if not text.parameters:
            lines.append(f"    Q_PROPERTY(QString {text.ident} READ {text.ident} CONSTANT)")
    lines += ["", "public:",
              "    // The languages served, in the order the app offers them.",
              "    static constexpr const char* supportedLanguages[] = {" + ", ".join(f'"{l}"' for l in languages) + "};",
              "",
              "    // The texts of the active language (core/l10n/localization_scope.cpp).",
              "    static const AppLocalizations& of();",
              "",
              "    // The canonical code of the language: " + ", ".join(f'"{l}"' for l in languages) + ".",
              "    const QString& localeName() const { return localeName_; }", ""]
    for text in texts:
        if text.parameters:
            lines.append(f"    Q_INVOKABLE virtual QString {text.ident}({signature(text)}) const = 0;")
        else:
            lines.append(f"    virtual QString {text.ident}() const = 0;")
    lines += ["", "protected:", "    explicit AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}", "",
              "private:", "    QString localeName_;", "};", "",
              "// The texts of the locale's canonical language code (\"pt_BR\" gives Portuguese). Throws",
              "// std::invalid_argument, naming the locale, for any other language.",
              "const AppLocalizations& lookupAppLocalizations(const QString& locale);", "",
              "}  // namespace velmorant", ""]
    return "\n".join(lines)


def language_header(texts, language):
    name = class_name(language)
    lines = [HEADER_NOTE, "#pragma once", "", '#include "l10n/generated/app_localizations.h"', "",
             "namespace velmorant {", "", f"class {name} final : public AppLocalizations {{", "public:",
             f"    {name}() : AppLocalizations(QStringLiteral(\"{language}\")) {{}}", ""]
    for text in texts:
        lines.append(f"    QString {text.ident}({signature(text)}) const override;")
    lines += ["};", "", "}  // namespace velmorant", ""]
    return "\n".join(lines)


def language_source(texts, language, messages):
    name = class_name(language)
    lines = [HEADER_NOTE, f'#include "l10n/generated/app_localizations_{language}.h"', "",
             '#include "core/l10n/plural_selection.h"', "", "namespace velmorant {", ""]
    for text in texts:
        types = dict(text.parameters)
        body = expression(messages[text.ident], types, None)
        lines.append(f"QString {name}::{text.ident}({signature(text)}) const {{")
        lines.append(f"    return {body};")
        lines.append("}")
        lines.append("")
    lines += ["}  // namespace velmorant", ""]
    return "\n".join(lines)


def lookup_source(languages):
    lines = [HEADER_NOTE, '#include "l10n/generated/app_localizations.h"', ""]
    lines += [f'#include "l10n/generated/app_localizations_{l}.h"' for l in languages]
    lines += ['#include "core/l10n/language_code.h"', "", "#include <stdexcept>", "", "namespace velmorant {", "",
              "const AppLocalizations& lookupAppLocalizations(const QString& locale) {",
              "    const QString language = canonicalLanguageCode(locale);"]
    for language in languages:
        lines.append(f"    if (language == QLatin1String(\"{language}\")) {{")
        lines.append(f"        static const {class_name(language)} texts;")
        lines.append("        return texts;")
        lines.append("    }")
    lines += ["    throw std::invalid_argument(",
              "        (QStringLiteral(\"AppLocalizations no admite la configuración regional \\\"\") + locale +",
              "         QStringLiteral(\"\\\"; los idiomas admitidos son " + ", ".join(languages) + ".\")).toStdString());",
              "}", "", "}  // namespace velmorant", ""]
    return "\n".join(lines)


def write(path, content):
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(content)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True, help="folder holding app_<language>.json and <area>_<language>.json")
    parser.add_argument("--languages", required=True, help="language codes in offered order, comma-separated")
    parser.add_argument("--template", default="en", help="the language whose source defines the texts")
    parser.add_argument("--output-dir", help="where to write the classes; omitted: only check")
    args = parser.parse_args(argv)

    languages = [l.strip() for l in args.languages.split(",") if l.strip()]
    if args.template not in languages:
        print(f"generate_texts: the template language '{args.template}' is not among {languages}", file=sys.stderr)
        return 1
    problems = []
    sources = {}
    for language in languages:
        merged = read_language(args.source_dir, language, problems)
        if merged is not None:
            sources[language] = merged
    if problems:
        for problem in problems:
            print(f"generate_texts: {problem}", file=sys.stderr)
        return 1
    texts, parsed = build_model(sources, args.template, problems)
    if problems:
        for problem in problems:
            print(f"generate_texts: {problem}", file=sys.stderr)
        return 1
    if args.output_dir:
        os.makedirs(args.output_dir, exist_ok=True)
        outputs = {"app_localizations.h": base_header(texts, languages), "app_localizations.cpp": lookup_source(languages)}
        for language in languages:
            outputs[f"app_localizations_{language}.h"] = language_header(texts, language)
            outputs[f"app_localizations_{language}.cpp"] = language_source(texts, language, parsed[language])
        for name, content in outputs.items():
            write(os.path.join(args.output_dir, name), content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
