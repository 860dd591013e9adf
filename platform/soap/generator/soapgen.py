#!/usr/bin/env python3
"""Binding generator: turns the data files of one SOAP client binding into C++.

A binding is declared in one or more data files (read in the order given on the
command line, as if they were one text). The generator writes <unit>.h with the
port types, contract classes, arrays, enumerations and text types, and
<unit>.cpp with their metadata, the contracts' accessors and release, and the
binding's registration in exactly the order of the file's `register` block.
Nothing is ever sorted. Any fault in the data (an unresolved type, the same
internal name twice, a registration out of order) ends the run with
"file:line: message" and exit status 1, which fails the build.

The data language (whitespace and line breaks are free; "#" starts a comment):

  root ContractRoot;                                # a root: its value comes from the build
  namespace pam = ContractRoot;                     # roots and "literals" joined by +
  namespace carga = ContractRoot + "2004/07/Sample.Carga";
  contract requestTO ns pam {                       # xml "Name" and element Name optional
    context: string [optional, unqualified];
    fields: responseTO [optional, unbounded, nillable, unqualified] items "fields";
  }
  contract CargaIntegracao2 xml "CargaIntegracao" ns carga element CargaIntegracao { ... }
  array responseTO ns pam of fieldTO;
  enum TipoConta ns x { "Corrente", "Poupança" }
  text ObterDadosNFeResult ns svc;                  # a text type of its own name
  operations provider { op AS_GetProviderNames(): variant; }
  port WSTransacional guid "{...}" {
    op execute(arg0: requestTO): responseTO;        # params: name: type [var|out] [options]
    use provider;                                   # splices a group of operations
  }
  import WSCargas;          # the declarations of another binding are usable here
  import WSCargas.Pessoa2 as Pessoa3;   # one of them under a local name of this binding
  registration reached;     # the registration holds exactly the types the operations reach
  pairing all;              # every contract has an element class; every type is registered
  pairing elements;         # every contract has an element class (registration still open)
  register {
    interface WSTransacional ns pam encoding "";
    action WSTransacional "";                       # any namespace expression
    option WSTransacional document;
    method WSTransacional.execute return "return" options [optional, unqualified];
    param WSTransacional.execute arg0 options [unqualified];   # ns expr, items "x" optional
    type responseTO;                                # XSInfo, or XSClass plus its item names
    methods ICargas result ns carga;   # a transport-management port's method and
  }                                    # parameter information, results in that namespace

Roots are the only values that do not come from the data: each `root` names one,
and the build supplies its value on the command line (--root Name=value). A name
used but never declared, or declared but not supplied, fails the run.

Imports: a type that several bindings use is declared once, in the binding that
specifies it; the others import that binding (--import Unit=file, once per data
file of it and of the bindings it imports in turn) and use its classes and type
objects. An imported binding's declarations, namespaces and roots are visible
under their own names, and so are those it imports; a declaration of this
binding hides an imported one of the same name. An imported type that this
binding registers or reaches keeps its declaring binding's internal name unless
that name is taken here; then it needs a local name (`import U.Name as Local;`),
under which it is registered, with its XML name as external name.
"""

import argparse
import os
import re
import sys

FLAGS = {"optional": 1, "unbounded": 2, "nillable": 4, "unqualified": 8, "ref": 128}

# word: (C++ type, type object, kind) where kind is "value" or "object"
BUILTINS = {
    "string": ("std::string", "soap::kStringInfo", "value"),
    "widestring": ("std::string", "soap::kWideStringInfo", "value"),
    "int": ("std::int32_t", "soap::kIntegerInfo", "value"),
    "long": ("std::int64_t", "soap::kInt64Info", "value"),
    "short": ("std::int16_t", "soap::kSmallIntInfo", "value"),
    "unsignedByte": ("std::uint8_t", "soap::kByteInfo", "value"),
    "boolean": ("bool", "soap::kBooleanInfo", "value"),
    "double": ("double", "soap::kDoubleInfo", "value"),
    "anyType": ("soap::Variant", "soap::kVariantInfo", "value"),
    "xmldocument": ("soap::IXMLDocumentRef", "soap::kXMLDocumentInfo", "value"),
    "decimal": ("soap::TXSDecimal", "soap::kTXSDecimalInfo", "object"),
    "dateTime": ("soap::TXSDateTime", "soap::kTXSDateTimeInfo", "object"),
}

CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq""".split())

KEYWORDS = {"root", "namespace", "contract", "array", "enum", "text", "operations", "port", "register",
            "pairing", "import", "registration"}


class DataError(Exception):
    pass


class Token:
    def __init__(self, kind, text, file, line):
        self.kind, self.text, self.file, self.line = kind, text, file, line

    def where(self):
        return "%s:%d" % (self.file, self.line)


TOKEN_RE = re.compile(r'\s+|#[^\n]*|"[^"\n]*"|[A-Za-z_][A-Za-z0-9_]*|[{}()\[\],;:=+.]')


def tokenize(text, file):
    tokens, pos, line = [], 0, 1
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise DataError("%s:%d: unexpected character %r" % (file, line, text[pos]))
        s = m.group(0)
        if s[0] == '"':
            tokens.append(Token("str", s[1:-1], file, line))
        elif s[0].isalpha() or s[0] == "_":
            tokens.append(Token("id", s, file, line))
        elif not s[0].isspace() and s[0] != "#":
            tokens.append(Token("sym", s, file, line))
        line += s.count("\n")
        pos = m.end()
    return tokens


class Decl:
    """A named declaration: kind is contract, element, array, enum, text or port."""

    def __init__(self, kind, name, tok, **fields):
        self.kind, self.name, self.tok = kind, name, tok
        self.__dict__.update(fields)


class Parser:
    def __init__(self, tokens, binding):
        self.t, self.i, self.b = tokens, 0, binding

    def peek(self, text=None):
        if self.i >= len(self.t):
            return None
        tok = self.t[self.i]
        return tok if text is None or tok.text == text and tok.kind != "str" else None

    def next(self, what="a token"):
        if self.i >= len(self.t):
            last = self.t[-1] if self.t else None
            raise DataError("%s: %s expected at the end" % (last.where() if last else "?", what))
        self.i += 1
        return self.t[self.i - 1]

    def expect(self, text):
        tok = self.next("'%s'" % text)
        if tok.text != text or tok.kind == "str":
            raise DataError("%s: '%s' expected, found '%s'" % (tok.where(), text, tok.text))
        return tok

    def ident(self):
        tok = self.next("a name")
        if tok.kind != "id":
            raise DataError("%s: a name expected, found '%s'" % (tok.where(), tok.text))
        return tok

    def string(self):
        tok = self.next("a quoted text")
        if tok.kind != "str":
            raise DataError("%s: a quoted text expected, found '%s'" % (tok.where(), tok.text))
        return tok.text

    def accept(self, text):
        if self.peek(text):
            self.i += 1
            return True
        return False

    def expr(self):
        """A namespace or action expression: terms joined by '+'."""
        parts = []
        while True:
            tok = self.next("a text, a root or a namespace name")
            if tok.kind == "str":
                parts.append(("lit", tok.text, tok))
            elif tok.kind == "id":
                parts.append(("name", tok.text, tok))
            else:
                raise DataError("%s: a text, a root or a namespace name expected" % tok.where())
            if not self.accept("+"):
                return parts

    def flags(self):
        self.expect("[")
        bits = 0
        while not self.accept("]"):
            tok = self.ident()
            if tok.text not in FLAGS:
                raise DataError("%s: unknown XML option '%s'" % (tok.where(), tok.text))
            bits |= FLAGS[tok.text]
            if not self.peek("]"):
                self.expect(",")
        return bits

    def parse(self):
        while self.peek():
            tok = self.ident()
            handler = getattr(self, "p_" + tok.text, None)
            if tok.text not in KEYWORDS or handler is None:
                raise DataError("%s: unknown declaration '%s'" % (tok.where(), tok.text))
            handler(tok)

    def p_pairing(self, tok):
        what = self.ident()
        if what.text not in ("all", "elements"):
            raise DataError("%s: 'all' or 'elements' expected, found '%s'"
                            % (what.where(), what.text))
        self.expect(";")
        self.b.pairing_elements = True
        self.b.pairing_all = self.b.pairing_all or what.text == "all"

    def p_import(self, tok):
        unit = self.ident()
        if self.accept("."):
            name = self.ident()
            self.expect("as")
            local = self.ident()
            self.b.aliases.append((unit, name, local))
        self.expect(";")
        if unit.text not in [u.text for u in self.b.imports]:
            self.b.imports.append(unit)

    def p_registration(self, tok):
        what = self.ident()
        if what.text != "reached":
            raise DataError("%s: 'reached' expected, found '%s'" % (what.where(), what.text))
        self.expect(";")
        self.b.check_reached = tok

    def p_root(self, tok):
        name = self.ident()
        self.expect(";")
        if name.text in self.b.roots or name.text in self.b.namespaces:
            raise DataError("%s: namespace '%s' declared twice" % (name.where(), name.text))
        self.b.roots[name.text] = name

    def p_namespace(self, tok):
        name = self.ident()
        self.expect("=")
        parts = self.expr()
        self.expect(";")
        if name.text in self.b.namespaces or name.text in self.b.roots:
            raise DataError("%s: namespace '%s' declared twice" % (name.where(), name.text))
        self.b.namespaces[name.text] = parts

    def type_head(self):
        name = self.ident()
        xml = name.text
        if self.accept("xml"):
            xml = self.string()
        self.expect("ns")
        ns = self.ident()
        return name, xml, ns

    def p_contract(self, tok):
        name, xml, ns = self.type_head()
        element = self.ident() if self.accept("element") else None
        members = []
        self.expect("{")
        while not self.accept("}"):
            mname = self.ident()
            self.expect(":")
            mtype = self.ident()
            opts = self.flags() if self.peek("[") else 0
            items = self.string() if self.accept("items") else None
            self.expect(";")
            members.append(Decl("member", mname.text, mname, type=mtype, options=opts,
                                items=items))
        c = Decl("contract", name.text, name, xml=xml, ns=ns, members=members, element=None,
                 unit=self.b.unit)
        self.b.add(c)
        if element:
            e = Decl("element", element.text, element, xml=xml, ns=ns, base=c, unit=self.b.unit)
            c.element = e
            self.b.add(e)

    def p_array(self, tok):
        name, xml, ns = self.type_head()
        self.expect("of")
        item = self.ident()
        self.expect(";")
        self.b.add(Decl("array", name.text, name, xml=xml, ns=ns, item=item, unit=self.b.unit))

    def p_enum(self, tok):
        name, xml, ns = self.type_head()
        values = []
        self.expect("{")
        while not self.accept("}"):
            values.append(self.string())
            if not self.peek("}"):
                self.expect(",")
        if not values:
            raise DataError("%s: enumeration '%s' has no value" % (name.where(), name.text))
        self.b.add(Decl("enum", name.text, name, xml=xml, ns=ns, values=values,
                        unit=self.b.unit))

    def p_text(self, tok):
        name, xml, ns = self.type_head()
        self.expect(";")
        self.b.add(Decl("text", name.text, name, xml=xml, ns=ns, unit=self.b.unit))

    def op_list(self, allow_use):
        ops = []
        self.expect("{")
        while not self.accept("}"):
            tok = self.ident()
            if tok.text == "use" and allow_use:
                ops.append(("use", self.ident()))
                self.expect(";")
                continue
            if tok.text != "op":
                raise DataError("%s: 'op' expected, found '%s'" % (tok.where(), tok.text))
            name = self.ident()
            params = []
            self.expect("(")
            while not self.accept(")"):
                pname = self.ident()
                self.expect(":")
                ptype = self.ident()
                kind = "in"
                if self.peek("var") or self.peek("out"):
                    kind = self.next().text
                opts = self.flags() if self.peek("[") else 0
                params.append(Decl("param", pname.text, pname, type=ptype, mode=kind,
                                   options=opts))
                if not self.peek(")"):
                    self.expect(",")
            result = self.ident() if self.accept(":") else None
            self.expect(";")
            ops.append(("op", Decl("op", name.text, name, params=params, result=result)))
        return ops

    def p_operations(self, tok):
        name = self.ident()
        if name.text in self.b.groups:
            raise DataError("%s: operation group '%s' declared twice" % (name.where(), name.text))
        self.b.groups[name.text] = [op for _, op in self.op_list(False)]

    def p_port(self, tok):
        name = self.ident()
        self.expect("guid")
        guid = self.string()
        if not re.fullmatch(r"\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\}", guid):
            raise DataError("%s: '%s' is not a GUID" % (name.where(), guid))
        self.b.add(Decl("port", name.text, name, guid=guid, body=self.op_list(True), ops=None,
                        unit=self.b.unit))

    def p_register(self, tok):
        self.b.register_tok = tok
        self.expect("{")
        while not self.accept("}"):
            call = self.ident()
            c = Decl("call", call.text, call)
            if call.text == "interface":
                c.port = self.ident()
                self.expect("ns")
                c.ns = self.expr()
                self.expect("encoding")
                c.encoding = self.string()
            elif call.text == "action":
                c.port = self.ident()
                c.action = self.expr()
            elif call.text == "option":
                c.port = self.ident()
                opt = self.ident()
                if opt.text != "document":
                    raise DataError("%s: unknown invoke option '%s'" % (opt.where(), opt.text))
            elif call.text in ("method", "param"):
                c.port = self.ident()
                self.expect(".")
                c.op = self.ident()
                if call.text == "method":
                    self.expect("return")
                    c.return_name = self.string()
                else:
                    c.param = self.ident()
                    c.ns = self.expr() if self.accept("ns") else None
                    c.items = self.string() if self.accept("items") else None
                self.expect("options")
                c.options = self.flags()
            elif call.text == "type":
                c.type = self.ident()
            elif call.text == "methods":
                c.port = self.ident()
                self.expect("result")
                self.expect("ns")
                c.result_ns = self.expr()
            else:
                raise DataError("%s: unknown registration '%s'" % (call.where(), call.text))
            self.expect(";")
            self.b.calls.append(c)


def unique(decls, what, owner):
    """Fails on the second of two declarations of one name in `owner`."""
    names = set()
    for d in decls:
        if d.name in names:
            raise DataError("%s: %s '%s' declared twice in %s" % (d.tok.where(), what, d.name,
                                                                 owner))
        names.add(d.name)


class Binding:
    def __init__(self, unit, roots):
        self.unit = unit
        self.supplied = roots  # root name -> value, from the build
        self.roots = {}        # root name -> token of its declaration
        self.namespaces = {}
        self.decls = []
        self.by_name = {}
        self.groups = {}
        self.calls = []
        self.pairing_all = False       # every contract paired and every type registered
        self.pairing_elements = False  # every contract paired
        self.imports = []              # tokens of the units this binding imports
        self.aliases = []              # (unit, name, local) tokens of imports under local names
        self.imported = {}             # unit -> its resolved Binding
        self.visible = {}              # name -> imported declaration, with the unit it came by
        self.local = {}                # id of an imported declaration -> its local name
        self.check_reached = None      # token of `registration reached;`
        self.register_tok = None

    def add(self, decl):
        if decl.name in self.by_name:
            first = self.by_name[decl.name].tok
            raise DataError("%s: internal name '%s' declared twice in binding %s (first at %s)"
                            % (decl.tok.where(), decl.name, self.unit, first.where()))
        self.by_name[decl.name] = decl
        self.decls.append(decl)

    # ---- resolution -------------------------------------------------------

    def type_of(self, tok, allow_ports=False):
        if tok.text in BUILTINS:
            return tok.text
        decl = self.by_name.get(tok.text)
        if decl is None and tok.text in self.visible:
            decl = self.visible[tok.text][0]
        if decl is None or decl.kind == "port" and not allow_ports:
            raise DataError("%s: unresolved type '%s'" % (tok.where(), tok.text))
        return decl

    def exposed(self):
        """What an importer of this binding sees: its own declarations and the
        ones it imports, by name."""
        seen = {name: (d, self.unit) for name, (d, _) in self.visible.items()}
        for d in self.decls:
            seen[d.name] = (d, self.unit)
        return seen

    def load_imports(self, sources, loaded, stack):
        """Reads and resolves each imported binding from `sources` (unit -> data
        files), once per run, and makes its declarations, namespaces and roots
        visible here."""
        for unit in self.imports:
            if unit.text == self.unit or unit.text in stack:
                raise DataError("%s: binding %s imports itself through %s"
                                % (unit.where(), unit.text, " -> ".join(stack)))
            if unit.text not in sources:
                raise DataError("%s: unknown import '%s'" % (unit.where(), unit.text))
            other = loaded.get(unit.text)
            if other is None:
                other = Binding(unit.text, self.supplied)
                for path in sources[unit.text]:
                    with open(path, encoding="utf-8") as f:
                        Parser(tokenize(f.read(), os.path.basename(path)), other).parse()
                other.load_imports(sources, loaded, stack + [self.unit])
                other.resolve()
                loaded[unit.text] = other
            self.imported[unit.text] = other
            for name, tok in other.roots.items():
                self.roots.setdefault(name, tok)
            for name, parts in other.namespaces.items():
                mine = self.namespaces.get(name)
                if mine is not None and mine is not parts:
                    raise DataError("%s: namespace '%s' is also declared by the import %s"
                                    % (unit.where(), name, unit.text))
                self.namespaces[name] = parts
            for name, (d, by) in other.exposed().items():
                known = self.visible.get(name)
                if known is not None and known[0] is not d:
                    raise DataError("%s: '%s' is declared by both %s and %s"
                                    % (unit.where(), name, known[1], by))
                self.visible[name] = (d, by)
        for unit, name, local in self.aliases:
            d = self.visible.get(name.text)
            if d is None or unit.text not in self.imported or \
                    self.imported[unit.text].exposed().get(name.text, (None,))[0] is not d[0]:
                raise DataError("%s: %s declares no type '%s'" % (name.where(), unit.text,
                                                                  name.text))
            self.local[id(d[0])] = local.text
            self.visible[local.text] = d

    def local_name(self, d):
        """The internal name under which this binding registers `d`."""
        return self.local.get(id(d), d.name)

    def check_ns(self, parts):
        for kind, text, tok in parts:
            if kind == "name" and text not in self.roots and text not in self.namespaces:
                raise DataError("%s: unknown namespace or root '%s'" % (tok.where(), text))

    def resolve(self):
        for name, tok in self.roots.items():
            if name not in self.supplied:
                raise DataError("%s: root '%s' has no value from the build" % (tok.where(), name))
        for parts in self.namespaces.values():
            for kind, text, tok in parts:
                if kind == "name" and text not in self.roots:
                    raise DataError("%s: a namespace is made of roots and texts, not of '%s'"
                                    % (tok.where(), text))
        for d in self.decls:
            if d.kind in ("contract", "element", "array", "enum", "text"):
                if d.ns.text not in self.namespaces:
                    raise DataError("%s: unknown namespace '%s'" % (d.ns.where(), d.ns.text))
            if d.kind == "contract":
                unique(d.members, "member", d.name)
                for m in d.members:
                    m.resolved = self.type_of(m.type)
                    if m.items is not None and not (isinstance(m.resolved, Decl) and
                                                    m.resolved.kind == "array"):
                        raise DataError("%s: item name given for '%s', which is not an array"
                                        % (m.tok.where(), m.name))
            elif d.kind == "array":
                d.resolved = self.type_of(d.item)
            elif d.kind == "port":
                d.ops = []
                for kind, x in d.body:
                    if kind == "use":
                        if x.text not in self.groups:
                            raise DataError("%s: unknown operation group '%s'"
                                            % (x.where(), x.text))
                        d.ops.extend(self.groups[x.text])
                    else:
                        d.ops.append(x)
                unique(d.ops, "operation", d.name)
        ops = [op for group in self.groups.values() for op in group]
        ops += [op for d in self.decls if d.kind == "port" for kind, op in d.body if kind == "op"]
        for op in ops:
            self.resolve_op(op)
        self.check_calls()

    def expand_methods(self, c):
        """The method and parameter registrations of a transport-management port:
        each operation in declaration order with its result element "<op>Result"."""
        port = self.by_name.get(c.port.text)
        if port is None or port.kind != "port":
            raise DataError("%s: unresolved port type '%s'" % (c.port.where(), c.port.text))
        tok = c.tok

        def ns_of(decl):
            return [("name", decl.ns.text, tok)]

        calls = []
        for op in port.ops:
            result = op.name + "Result"
            calls.append(Decl("call", "method", tok, port=c.port, op=op.tok, return_name=result,
                              options=FLAGS["optional"] | FLAGS["nillable"]))
            for p in op.params:
                t = p.resolved
                ns, items, options = None, None, None
                if isinstance(t, Decl) and t.kind in ("contract", "element"):
                    ns, options = ns_of(t), FLAGS["nillable"]
                elif isinstance(t, Decl) and t.kind == "array":
                    if t.resolved == "unsignedByte":  # the byte stream
                        ns, options = ns_of(t), 0
                    else:
                        ns, options = ns_of(t), FLAGS["nillable"]
                        items = t.resolved.xml if isinstance(t.resolved, Decl) else t.resolved
                elif isinstance(t, Decl) and t.kind == "enum":
                    ns, options = ns_of(t), 0
                elif t == "string" or isinstance(t, Decl) and t.kind == "text":
                    options = FLAGS["nillable"]
                elif p.options & FLAGS["nillable"]:
                    options = FLAGS["nillable"]
                if options is None:
                    continue
                calls.append(Decl("call", "param", tok, port=c.port, op=op.tok, param=p.tok,
                                  ns=ns, items=items, options=options))
            calls.append(Decl("call", "param", tok, port=c.port, op=op.tok,
                              param=Token("id", result, tok.file, tok.line),
                              ns=c.result_ns, items=None, options=FLAGS["nillable"]))
        return calls

    def resolve_op(self, op):
        unique(op.params, "parameter", op.name)
        for p in op.params:
            p.resolved = self.type_of(p.type)
        op.resolved = self.type_of(op.result) if op.result else None

    def check_calls(self):
        expanded = []
        for c in self.calls:
            expanded.extend(self.expand_methods(c) if c.name == "methods" else [c])
        self.calls = expanded
        ports_done, types_done, methods = set(), set(), {}
        for c in self.calls:
            if c.name in ("interface", "action", "option", "method", "param"):
                port = self.by_name.get(c.port.text)
                if port is None or port.kind != "port":
                    raise DataError("%s: unresolved port type '%s'" % (c.port.where(), c.port.text))
                c.port_decl = port
                if c.name == "interface":
                    if port.name in ports_done:
                        raise DataError("%s: port type '%s' registered twice"
                                        % (c.tok.where(), port.name))
                    ports_done.add(port.name)
                    self.check_ns(c.ns)
                    continue
                if port.name not in ports_done:
                    raise DataError("%s: port type '%s' used before its registration"
                                    % (c.tok.where(), port.name))
                if c.name == "action":
                    self.check_ns(c.action)
                if c.name in ("method", "param"):
                    op = next((o for o in port.ops if o.name == c.op.text), None)
                    if op is None:
                        raise DataError("%s: '%s' is not an operation of %s"
                                        % (c.op.where(), c.op.text, port.name))
                    key = (port.name, op.name)
                    if c.name == "method":
                        methods[key] = c.return_name
                    else:
                        if c.ns is not None:
                            self.check_ns(c.ns)
                        names = [p.name for p in op.params] + [methods.get(key, "return")]
                        if c.param.text not in names:
                            raise DataError("%s: '%s' is neither a parameter nor the result of %s"
                                            % (c.param.where(), c.param.text, op.name))
            else:
                d = self.type_of(c.type)
                if not isinstance(d, Decl):
                    raise DataError("%s: built-in type '%s' is registered by the runtime"
                                    % (c.type.where(), c.type.text))
                if id(d) in types_done:
                    raise DataError("%s: type '%s' registered twice" % (c.tok.where(), d.name))
                if d.kind == "element" and id(d.base) not in types_done:
                    raise DataError("%s: element class '%s' registered before its type class '%s'"
                                    % (c.tok.where(), d.name, d.base.name))
                types_done.add(id(d))
                c.decl = d
                c.local = self.local_name(d)
        if self.pairing_elements:
            for d in self.decls:
                if d.kind == "contract" and d.element is None:
                    raise DataError("%s: contract '%s' has no element class" % (d.tok.where(),
                                                                              d.name))
                if self.pairing_all and d.kind != "port" and id(d) not in types_done:
                    raise DataError("%s: type '%s' is never registered" % (d.tok.where(), d.name))
        registered = [c.decl for c in self.calls if c.name == "type"]
        self.check_local_names(registered)
        if self.check_reached:
            self.check_reach(registered)

    def reached(self):
        """The arrays, enumerations and classes the ports' operations reach through
        parameters, results, members and array items, in the order first met;
        a contract brings its element class."""
        out, seen = [], set()

        def visit(t):
            if not isinstance(t, Decl) or t.kind not in ("contract", "element", "array", "enum") \
                    or id(t) in seen:
                return
            seen.add(id(t))
            out.append(t)
            if t.kind == "element":
                visit(t.base)
            elif t.kind == "contract":
                if t.element is not None:
                    visit(t.element)
                for m in t.members:
                    visit(m.resolved)
            elif t.kind == "array":
                visit(t.resolved)
        for port in self.decls:
            if port.kind == "port":
                for op in port.ops:
                    for p in op.params:
                        visit(p.resolved)
                    visit(op.resolved)
        return out

    def check_reach(self, registered):
        reached = self.reached()
        want = set(id(d) for d in reached)
        for c in self.calls:
            if c.name == "type" and id(c.decl) not in want:
                raise DataError("%s: type '%s' is registered but no operation reaches it"
                                % (c.tok.where(), c.local))
        have = set(id(d) for d in registered)
        for d in reached:
            if id(d) not in have:
                raise DataError("%s: type '%s' is reached by the operations but not registered"
                                % (self.check_reached.where(), self.local_name(d)))

    def check_local_names(self, registered):
        """Internal names are unique within the binding, imported types included."""
        used = list(registered) + (self.reached() if self.check_reached else [])
        taken = {}
        for d in used:
            name = self.local_name(d)
            own = self.by_name.get(name)
            if own is not None and own is not d:
                raise DataError("%s: internal name '%s' of a type of %s is taken by this %s; "
                                "import that type under a local name"
                                % (own.tok.where(), name, d.unit, own.kind))
            first = taken.setdefault(name, d)
            if first is not d:
                raise DataError("%s: internal name '%s' names types of %s and %s"
                                % (d.tok.where(), name, first.unit, d.unit))


# ---- C++ emission ----------------------------------------------------------

def c_string(text):
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) < 0x20:
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def cpp_name(name, avoid=()):
    """A member, operation or parameter name as C++ may use it."""
    return name + "_" if name in CPP_KEYWORDS or name in avoid else name


class Emitter:
    def __init__(self, b):
        self.b = b
        self.q = "::" + b.unit + "::"

    def info(self, t):
        """Expression of the type object of a resolved type (a pointer)."""
        if isinstance(t, str):
            return "&" + BUILTINS[t][1]
        return "&" + self.typeinfo(t)

    def typeinfo(self, t):
        """The type object of a declaration, of this unit or of an imported one."""
        if t.unit == self.b.unit:
            return "typeinfo::" + t.name
        return "::%s::typeinfo::%s" % (t.unit, t.name)

    def is_object(self, t):
        return (isinstance(t, str) and BUILTINS[t][2] == "object") or \
            (isinstance(t, Decl) and t.kind in ("contract", "element"))

    def base_cpp(self, t):
        if isinstance(t, str):
            return BUILTINS[t][0]
        if t.kind == "text":
            return "std::string"
        return "::%s::%s" % (t.unit, t.name)

    def field_cpp(self, t):
        return "std::unique_ptr<%s>" % self.base_cpp(t) if self.is_object(t) else self.base_cpp(t)

    def owned_items(self, t):
        return isinstance(t, Decl) and t.kind == "array" and self.is_object(t.resolved)

    def param_cpp(self, p):
        t = self.base_cpp(p.resolved)
        if p.mode != "in":
            return (("std::unique_ptr<%s>&" % t) if self.is_object(p.resolved) else t + "&")
        return t + "*" if self.is_object(p.resolved) else t

    def result_cpp(self, op):
        if op.resolved is None:
            return "void"
        return self.field_cpp(op.resolved)

    def ns_expr(self, parts):
        terms = []
        for kind, text, _ in parts:
            if kind == "lit":
                terms.append(c_string(text))
            elif text in self.b.roots:
                terms.append("std::string(%s)" % c_string(self.b.supplied[text]))
            else:
                terms.append("ns_" + text)
        if len(terms) == 1 and terms[0].startswith("ns_"):
            return terms[0]
        first = terms[0] if terms[0].startswith("std::string(") else "std::string(%s)" % terms[0]
        return " + ".join([first] + terms[1:])

    def kinds(self, kind):
        return [d for d in self.b.decls if d.kind == kind]

    def header(self):
        b, out = self.b, []
        w = out.append
        w("// Generated from the binding data of %s; do not edit." % b.unit)
        w("#pragma once\n")
        for inc in ("<cstdint>", "<memory>", "<span>", "<string>", '"soap/registries.h"',
                    '"soap/remotable.h"', '"soap/type_info.h"'):
            w("#include %s" % inc)
        for unit in b.imports:
            w('#include "%s.h"' % unit.text)
        w("\nnamespace %s {\n" % b.unit)
        classes = [d for d in b.decls if d.kind in ("contract", "element")]
        for d in classes:
            w("class %s;" % d.name)
        if classes:
            w("")
        for d in self.kinds("enum"):
            names = [cpp_name(v) if v.isidentifier() else None for v in d.values]
            if None in names or len(set(names)) != len(names):
                w("// Values of %s by ordinal: the XML names are in its type object." % d.name)
                w("enum class %s : int {};" % d.name)
            else:
                w("enum class %s : int { %s };" % (d.name, ", ".join(names)))
        emitted = set()

        def alias(d):
            if d.name in emitted:
                return
            emitted.add(d.name)
            if d.kind == "array":
                if isinstance(d.resolved, Decl) and d.resolved.kind == "array" and \
                        d.resolved.unit == b.unit:
                    alias(d.resolved)
                if d.resolved == "unsignedByte":  # the byte stream
                    w("using %s = soap::TByteDynArray;" % d.name)
                else:
                    w("using %s = soap::TArray<%s>;" % (d.name, self.field_cpp(d.resolved)))
            else:
                w("using %s = std::string;" % d.name)
        for d in b.decls:
            if d.kind in ("array", "text"):
                alias(d)
        w("\nnamespace typeinfo {")
        for d in b.decls:
            kind = {"contract": "TClassInfo", "element": "TClassInfo", "array": "TArrayInfo",
                    "enum": "TEnumInfo", "text": "TTypeInfo", "port": "TInterfaceInfo"}[d.kind]
            w("extern const soap::%s %s;" % (kind, d.name))
        w("}  // namespace typeinfo\n")
        for d in self.kinds("port"):
            w("class %s : public soap::IInvokable {\n public:" % d.name)
            w("  static const soap::TInterfaceInfo& InterfaceInfo() { return typeinfo::%s; }"
              % d.name)
            for op in d.ops:
                params = ", ".join("%s %s" % (self.param_cpp(p), cpp_name(p.name))
                                   for p in op.params)
                w("  virtual %s %s(%s) = 0;" % (self.result_cpp(op), cpp_name(op.name, {d.name}),
                                               params))
            w("};\n")
        for d in self.kinds("contract"):
            self.contract_decl(d, w)
        for d in self.kinds("element"):
            w("class %s : public %s {\n public:" % (d.name, d.base.name))
            w("  static const soap::TClassInfo& ClassInfo() { return typeinfo::%s; }" % d.name)
            w("  const soap::TClassInfo& ClassType() const override { return ClassInfo(); }")
            w("};\n")
        w("// The binding's data types in declaration order.")
        w("std::span<const soap::TDeclaredType> DeclaredTypes();\n")
        w("// The registration with the given registries, in the binding's order.")
        w("void Register(soap::TInvokableRegistry& inv, soap::TRemotableClassRegistry& rem);")
        w("// Run at library load: registers with this module's registries once, as")
        w("// the guard allows.")
        w("void Initialization();")
        w("// Run at library unload: re-arms the guard; withdraws nothing.")
        w("void Finalization();\n")
        w("}  // namespace %s" % b.unit)
        return "\n".join(out) + "\n"

    def contract_decl(self, d, w):
        w("class %s : public soap::TRemotable {\n public:" % d.name)
        w("  %s();" % d.name)
        w("  ~%s() override;" % d.name)
        w("  static const soap::TClassInfo& ClassInfo() { return typeinfo::%s; }" % d.name)
        w("  const soap::TClassInfo& ClassType() const override { return ClassInfo(); }")
        for m in d.members:
            n = cpp_name(m.name, {d.name})
            t = self.base_cpp(m.resolved)
            if self.is_object(m.resolved):
                w("  %s* %s() const { return F%s.get(); }" % (t, n, m.name))
                w("  // Takes `value` over and hands back the object held before.")
                w("  std::unique_ptr<%s> Set%s(std::unique_ptr<%s> value);" % (t, m.name, t))
            else:
                w("  const %s& %s() const { return F%s; }" % (t, n, m.name))
                w("  void Set%s(%s value);" % (m.name, t))
            if m.options & 1:
                w("  bool Is%sStored() const { return F%s_Specified; }" % (m.name, m.name))
        w("\n private:")
        for m in d.members:
            init = "{}"
            w("  %s F%s%s;" % (self.field_cpp(m.resolved), m.name, init))
            if m.options & 1:
                w("  bool F%s_Specified = false;" % m.name)
        w("};\n")

    def source(self):
        b, out = self.b, []
        w = out.append
        w("// Generated from the binding data of %s; do not edit." % b.unit)
        w('#include "%s.h"\n' % b.unit)
        w("#include <utility>\n")
        w('#include "soap/attribute_list.h"\n')
        w("namespace %s {\n" % b.unit)
        w("namespace typeinfo {")
        for d in b.decls:
            if d.kind == "enum":
                w("constexpr std::string_view k%sValues[] = {%s};"
                  % (d.name, ", ".join(c_string(v) for v in d.values)))
                w("constinit const soap::TEnumInfo %s{{soap::TypeKind::kEnumeration, %s}, "
                  "k%sValues};" % (d.name, c_string(d.name), d.name))
            elif d.kind == "array":
                w("constinit const soap::TArrayInfo %s{{soap::TypeKind::kDynArray, %s}, %s};"
                  % (d.name, c_string(d.name), self.info(d.resolved)))
            elif d.kind == "text":
                w("constinit const soap::TTypeInfo %s{soap::TypeKind::kString, %s};"
                  % (d.name, c_string(d.name)))
        for d in self.kinds("contract"):
            rows = []
            for m in d.members:
                opt = m.options & 1
                rows.append("    {%s, %s, %d, %s, %s, %s, %s, %s, %s}," % (
                    c_string(m.name), self.info(m.resolved), m.options, c_string("F" + m.name),
                    c_string("F%s_Specified" % m.name if opt else ""),
                    c_string(("Set" if opt else "F") + m.name),
                    c_string("Is%sStored" % m.name if opt else ""),
                    ("[](const soap::TRemotable& o) { return static_cast<const %s%s&>(o).Is%sStored(); }"
                     % (self.q, d.name, m.name)) if opt else "nullptr",
                    c_string(m.items or "")))
            if rows:
                w("constexpr soap::TPropInfo k%sProps[] = {\n%s\n};" % (d.name, "\n".join(rows)))
            w("constinit const soap::TClassInfo %s{{soap::TypeKind::kClass, %s}, "
              "&soap::kTRemotableInfo, %s};" % (d.name, c_string(d.name),
                                                 ("k%sProps" % d.name) if rows else "{}"))
        for d in self.kinds("element"):
            w("constinit const soap::TClassInfo %s{{soap::TypeKind::kClass, %s}, &%s, {}};"
              % (d.name, c_string(d.name), d.base.name))
        for d in self.kinds("port"):
            methods = []
            for op in d.ops:
                pname = "k%s_%sParams" % (d.name, op.name)
                if op.params:
                    w("constexpr soap::TParamInfo %s[] = {%s};" % (pname, ", ".join(
                        "{%s, %s, soap::ParamKind::k%s}" % (
                            c_string(p.name), self.info(p.resolved),
                            {"in": "In", "var": "Var", "out": "Out"}[p.mode])
                        for p in op.params)))
                methods.append("    {%s, %s, %s}," % (
                    c_string(op.name), pname if op.params else "{}",
                    self.info(op.resolved) if op.resolved else "nullptr"))
            if methods:
                w("constexpr soap::TMethodInfo k%sMethods[] = {\n%s\n};"
                  % (d.name, "\n".join(methods)))
            w("constinit const soap::TInterfaceInfo %s{{soap::TypeKind::kInterface, %s}, "
              "&soap::kIInvokableInfo, %s, %s};" % (d.name, c_string(d.name), c_string(d.guid),
                                                   ("k%sMethods" % d.name) if methods else "{}"))
        w("}  // namespace typeinfo\n")
        for d in self.kinds("contract"):
            self.contract_def(d, w)
        self.declared_types(w)
        self.registration(w)
        w("}  // namespace %s" % b.unit)
        return "\n".join(out) + "\n"

    def ns_value(self, parts):
        """The text of a namespace expression, the roots' values put in."""
        out = []
        for kind, text, _ in parts:
            if kind == "lit":
                out.append(text)
            elif text in self.b.roots:
                out.append(self.b.supplied[text])
            else:
                out.append(self.ns_value(self.b.namespaces[text]))
        return "".join(out)

    def declared_types(self, w):
        rows = []
        for d in self.b.decls:
            if d.kind == "port":
                continue
            is_class = d.kind in ("contract", "element")
            element = getattr(d, "element", None)
            rows.append("    {&typeinfo::%s, %s, %s, %s, %s}," % (
                d.name, c_string(d.xml), c_string(self.ns_value([("name", d.ns.text, d.tok)])),
                "&typeinfo::" + element.name if element else "nullptr",
                "[]() -> soap::TRemotable* { return new %s(); }" % d.name if is_class
                else "nullptr"))
        if rows:
            w("namespace {")
            w("constinit const soap::TDeclaredType kDeclaredTypes[] = {")
            w("\n".join(rows))
            w("};")
            w("}  // namespace\n")
            w("std::span<const soap::TDeclaredType> DeclaredTypes() { return kDeclaredTypes; }\n")
        else:
            w("std::span<const soap::TDeclaredType> DeclaredTypes() { return {}; }\n")

    def contract_def(self, d, w):
        w("%s::%s() = default;\n" % (d.name, d.name))
        w("%s::~%s() {" % (d.name, d.name))
        for m in d.members:
            if self.owned_items(m.resolved):
                w("  for (int i = 0; i < F%s.Length(); ++i) {" % m.name)
                w("    auto item = std::move(F%s[i]);" % m.name)
                w("    item.reset();")
                w("  }")
                w("  F%s.Clear();" % m.name)
        for m in d.members:
            if self.is_object(m.resolved):
                w("  auto %s_held = std::move(F%s);" % (m.name, m.name))
                w("  %s_held.reset();" % m.name)
        w("}\n")
        for m in d.members:
            t = self.base_cpp(m.resolved)
            flag = "\n  F%s_Specified = true;" % m.name if m.options & 1 else ""
            if self.is_object(m.resolved):
                w("std::unique_ptr<%s> %s::Set%s(std::unique_ptr<%s> value) {" % (t, d.name,
                                                                               m.name, t))
                w("  std::unique_ptr<%s> held = std::move(F%s);" % (t, m.name))
                w("  F%s = std::move(value);%s" % (m.name, flag))
                w("  return held;\n}\n")
            else:
                w("void %s::Set%s(%s value) {" % (d.name, m.name, t))
                w("  F%s = std::move(value);%s\n}\n" % (m.name, flag))

    def registration(self, w):
        b = self.b
        used = []
        for c in b.calls:
            for attr in ("ns", "action"):
                for kind, text, _ in (getattr(c, attr, None) or []):
                    if kind == "name" and text not in self.b.roots and text not in used:
                        used.append(text)
            if c.name == "type" and c.decl.ns.text not in used:
                used.append(c.decl.ns.text)
        w("void Register([[maybe_unused]] soap::TInvokableRegistry& inv,")
        w("              [[maybe_unused]] soap::TRemotableClassRegistry& rem) {")
        for name in used:
            w("  const std::string ns_%s = %s;" % (name, self.ns_expr(b.namespaces[name])))
        for c in b.calls:
            info = "typeinfo::" + c.port.text if hasattr(c, "port") else None
            if c.name == "interface":
                w("  inv.RegisterInterface(%s, %s, %s, \"\", \"\");"
                  % (info, self.ns_expr(c.ns), c_string(c.encoding)))
            elif c.name == "action":
                w("  inv.RegisterDefaultSOAPAction(%s, %s);" % (info, self.ns_expr(c.action)))
            elif c.name == "option":
                w("  inv.RegisterInvokeOptions(%s, soap::TIntfInvokeOption::ioDocument);" % info)
            elif c.name == "method":
                w("  inv.RegisterMethodInfo(%s, %s, \"\", soap::AttributeList({{\"ReturnName\", %s}}), %d);"
                  % (info, c_string(c.op.text), c_string(c.return_name), c.options))
            elif c.name == "param":
                attrs = []
                if c.ns is not None:
                    attrs.append("{\"Namespace\", %s}" % self.ns_expr(c.ns))
                if c.items is not None:
                    attrs.append("{\"ArrayItemName\", %s}" % c_string(c.items))
                w("  inv.RegisterParamInfo(%s, %s, %s, \"\", %s, %d);" % (
                    info, c_string(c.op.text), c_string(c.param.text),
                    "soap::AttributeList({%s})" % ", ".join(attrs) if attrs else '""', c.options))
            else:
                d = c.decl
                ext = c_string(d.xml if d.xml != c.local else "")
                ti = self.typeinfo(d)
                if d.kind in ("contract", "element"):
                    w("  rem.RegisterXSClass(%s, ns_%s, %s, %s, false, "
                      "soap::TObjectMultiReference::ocDefault);"
                      % (ti, d.ns.text, c_string(c.local), ext))
                    for m in (d.members if d.kind == "contract" else []):
                        if m.items is not None:
                            w("  rem.RegisterExternalPropName(%s, %s, "
                              "soap::AttributeList({{\"ArrayItemName\", %s}}));"
                              % (ti, c_string(m.name), c_string(m.items)))
                else:
                    w("  rem.RegisterXSInfo(%s, ns_%s, %s, %s);"
                      % (ti, d.ns.text, c_string(c.local), ext))
        w("}\n")
        w("namespace {\nconstinit soap::TBindingGuard guard;\n}  // namespace\n")
        w("void Initialization() {")
        w("  if (!guard.Enter()) return;")
        w("  Register(soap::InvRegistry(), soap::RemClassRegistry());")
        w("}\n")
        w("void Finalization() { guard.Leave(); }\n")


def generate(unit, paths, roots=None, imports=None):
    """Header and source of `unit` from the data files `paths`, with the root
    values `roots` (name -> value) the build supplies and the data files of the
    bindings it may import (`imports`: unit -> files)."""
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", unit):
        raise DataError("'%s' is not a unit name" % unit)
    b = Binding(unit, dict(roots or {}))
    for path in paths:
        with open(path, encoding="utf-8") as f:
            Parser(tokenize(f.read(), os.path.basename(path)), b).parse()
    b.load_imports(imports or {}, {}, [])
    b.resolve()
    e = Emitter(b)
    return e.header(), e.source()


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    ap = argparse.ArgumentParser(description="Generate the C++ of one SOAP binding.")
    ap.add_argument("--unit", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--root", action="append", default=[], metavar="NAME=VALUE",
                    help="the value of a root the data declares")
    ap.add_argument("--import", action="append", default=[], dest="imports",
                    metavar="UNIT=FILE", help="a data file of a binding the data may import")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args(argv)
    try:
        roots = {}
        for given in args.root:
            name, eq, value = given.partition("=")
            if not eq or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                raise DataError("'%s' is not a root given as NAME=VALUE" % given)
            if name in roots:
                raise DataError("root '%s' given twice" % name)
            roots[name] = value
        imports = {}
        for given in args.imports:
            unit, eq, path = given.partition("=")
            if not eq or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", unit):
                raise DataError("'%s' is not an import given as UNIT=FILE" % given)
            imports.setdefault(unit, []).append(path)
        header, source = generate(args.unit, args.files, roots, imports)
    except DataError as err:
        print("soapgen: error: %s" % err, file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    write(os.path.join(args.out, args.unit + ".h"), header)
    write(os.path.join(args.out, args.unit + ".cpp"), source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
