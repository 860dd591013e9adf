"""Faults in binding data end the generator with the place and the reason."""
import os
import subprocess
import sys
import tempfile
import unittest

import soapgen

HEAD = 'root R; namespace n = R + "x";\n'
ROOT = "http://r.invalid/"


def generate(*texts, roots=(("R", ROOT),), imports=()):
    """Generates unit Unit from `texts`; `imports` are (unit, text) pairs, one
    data file each, that the texts may import."""
    with tempfile.TemporaryDirectory() as tmp:
        def saved(name, text):
            path = os.path.join(tmp, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return path
        paths = [saved("part%d.binding" % (i + 1), text) for i, text in enumerate(texts)]
        sources = {}
        for unit, text in imports:
            sources.setdefault(unit, []).append(saved(unit.lower() + ".binding", text))
        return soapgen.generate("Unit", paths, dict(roots), sources)


# A declaring binding: a contract with an array member, its element, the array
# and an enumeration; and a port header for importers.
CARGO = (HEAD + 'enum E ns n { "a" }\ncontract B2 xml "B" ns n element B { e: E [optional]; }\n'
         'array ArrayOfB ns n of B2;\n'
         'contract A2 xml "A" ns n element A { bs: ArrayOfB [optional] items "B"; }\n')
PORT = 'port P guid "{00000000-0000-0000-0000-000000000000}" {\n op f(a: A2): A2; }\n'


class Faults(unittest.TestCase):
    CASES = [
        ("unresolved member type",
         [HEAD + "contract A ns n { x: Missing [optional]; }"],
         "part1.binding:2: unresolved type 'Missing'"),
        ("unresolved array item across files",
         [HEAD + "array ArrayOfB ns n of B;", "\ncontract C ns n {}"],
         "part1.binding:2: unresolved type 'B'"),
        ("unresolved parameter type",
         [HEAD + 'port P guid "{00000000-0000-0000-0000-000000000000}" {\n op f(a: Nope); }'],
         "part1.binding:3: unresolved type 'Nope'"),
        ("same internal name twice in one binding",
         [HEAD + "contract A ns n {}", "\n\nenum A ns n { \"x\" }"],
         "part2.binding:3: internal name 'A' declared twice in binding Unit (first at part1.binding:2)"),
        ("element class named like a type",
         [HEAD + "contract A2 xml \"A\" ns n element B {}\narray B ns n of A2;"],
         "part1.binding:3: internal name 'B' declared twice in binding Unit (first at part1.binding:2)"),
        ("member twice",
         [HEAD + "contract A ns n { x: int; x: string; }"],
         "part1.binding:2: member 'x' declared twice in A"),
        ("element before its type class",
         [HEAD + "contract A2 xml \"A\" ns n element A {}\nregister { type A; type A2; }"],
         "part1.binding:3: element class 'A' registered before its type class 'A2'"),
        ("type registered twice",
         [HEAD + "contract A ns n {}\nregister { type A; type A; }"],
         "part1.binding:3: type 'A' registered twice"),
        ("unknown namespace",
         ["contract A ns nowhere {}"],
         "part1.binding:1: unknown namespace 'nowhere'"),
        ("unknown option",
         [HEAD + "contract A ns n { x: int [sometimes]; }"],
         "part1.binding:2: unknown XML option 'sometimes'"),
        ("action before interface",
         [HEAD + 'port P guid "{00000000-0000-0000-0000-000000000000}" {}\n'
                 'register { action P ""; }'],
         "part1.binding:3: port type 'P' used before its registration"),
        ("parameter not of the operation",
         [HEAD + 'port P guid "{00000000-0000-0000-0000-000000000000}" { op f(a: int); }\n'
                 'register { interface P ns n encoding ""; param P.f b options []; }'],
         "part1.binding:3: 'b' is neither a parameter nor the result of f"),
        ("bad GUID",
         [HEAD + 'port P guid "{1234}" {}'],
         "part1.binding:2: '{1234}' is not a GUID"),
        ("contract without element where every contract is paired",
         ["pairing all;\n" + HEAD + "contract A ns n {}\nregister { type A; }"],
         "part1.binding:3: contract 'A' has no element class"),
        ("contract without element where contracts are paired",
         ["pairing elements;\n" + HEAD + "contract A2 xml \"A\" ns n element A {}\n"
          "contract B ns n {}"],
         "part1.binding:4: contract 'B' has no element class"),
        ("unknown pairing",
         ["pairing some;"],
         "part1.binding:1: 'all' or 'elements' expected, found 'some'"),
        ("type never registered where every type is",
         ["pairing all;\n" + HEAD + "contract A2 xml \"A\" ns n element A {}\n"
          "register { type A2; }"],
         "part1.binding:3: type 'A' is never registered"),
        ("root used but never declared",
         ['namespace n = Elsewhere + "x";\ncontract A ns n {}'],
         "part1.binding:1: a namespace is made of roots and texts, not of 'Elsewhere'"),
        ("root declared twice",
         [HEAD, "root R;"],
         "part2.binding:1: namespace 'R' declared twice"),
        ("undeclared name in a registration",
         [HEAD + 'port P guid "{00000000-0000-0000-0000-000000000000}" {}\n'
                 'register { interface P ns Elsewhere encoding ""; }'],
         "part1.binding:3: unknown namespace or root 'Elsewhere'"),
        ("methods without the results' namespace",
         [HEAD + 'port P guid "{00000000-0000-0000-0000-000000000000}" {}\n'
                 'register { interface P ns R encoding ""; methods P; }'],
         "part1.binding:3: 'result' expected, found ';'"),
        ("items on a non-array",
         [HEAD + 'contract A ns n { x: string items "s"; }'],
         "part1.binding:2: item name given for 'x', which is not an array"),
    ]

    IMPORT_CASES = [
        ("unknown import",
         ["import Nowhere;\ncontract X ns n {}"],
         "part1.binding:1: unknown import 'Nowhere'"),
        ("own name clashes with a reached imported one",
         ["import Cargo;\nregistration reached;\ncontract B2 ns n {}\n" + PORT +
          "register { type A2; type A; type ArrayOfB; type B2; }"],
         "part1.binding:3: internal name 'B2' of a type of Cargo is taken by this contract; "
         "import that type under a local name"),
        ("local name clashes with an own one",
         ["import Cargo;\nimport Cargo.E as X;\nenum X ns n { \"x\" }\n"
          "register { type E; }"],
         "part1.binding:3: internal name 'X' of a type of Cargo is taken by this enum; "
         "import that type under a local name"),
        ("local name for a type the import lacks",
         ["import Cargo;\nimport Cargo.Nope as X;"],
         "part1.binding:2: Cargo declares no type 'Nope'"),
        ("reached type not registered",
         ["import Cargo;\nregistration reached;\n" + PORT +
          "register { type A2; type A; type ArrayOfB; type B2; type B; }"],
         "part1.binding:2: type 'E' is reached by the operations but not registered"),
        ("registered type not reached",
         ["import Cargo;\nregistration reached;\n" + PORT +
          "register { type A2; type A; type ArrayOfB; type B2; type B; type E;\n"
          "  type ArrayOfC; }\narray ArrayOfC ns n of int;"],
         "part1.binding:6: type 'ArrayOfC' is registered but no operation reaches it"),
    ]

    def test_import_faults(self):
        for label, texts, message in self.IMPORT_CASES:
            with self.subTest(label):
                with self.assertRaises(soapgen.DataError) as ctx:
                    generate(*texts, imports=[("Cargo", CARGO)])
                self.assertEqual(str(ctx.exception), message)

    def test_imported_types_are_the_declaring_units(self):
        header, source = generate(
            "import Cargo;\nimport Cargo.E as E2;\nregistration reached;\n"
            'contract C2 xml "C" ns n element C { a: A2 [optional, nillable]; }\n'
            'port P guid "{00000000-0000-0000-0000-000000000000}" {\n op f(c: C2): A2; }\n'
            "register { type E2; type A2; type ArrayOfB; type C2; type C; type B2; type A;\n"
            "  type B; }", imports=[("Cargo", CARGO)])
        self.assertIn('#include "Cargo.h"', header)
        self.assertNotIn("class A2", header)  # the importer declares no class of its own
        self.assertIn("::Cargo::A2* a() const", header)
        self.assertIn('{"a", &::Cargo::typeinfo::A2, 5,', source)
        calls = [line.strip() for line in source.splitlines() if line.startswith("  rem.")]
        self.assertEqual(calls[:4], [
            'rem.RegisterXSInfo(::Cargo::typeinfo::E, ns_n, "E2", "E");',
            'rem.RegisterXSClass(::Cargo::typeinfo::A2, ns_n, "A2", "A", false, '
            'soap::TObjectMultiReference::ocDefault);',
            'rem.RegisterExternalPropName(::Cargo::typeinfo::A2, "bs", '
            'soap::AttributeList({{"ArrayItemName", "B"}}));',
            'rem.RegisterXSInfo(::Cargo::typeinfo::ArrayOfB, ns_n, "ArrayOfB", "");'])
        self.assertIn('rem.RegisterXSClass(typeinfo::C2, ns_n, "C2", "C", false, ', source)

    def test_imports_are_transitive(self):
        mid = 'import Cargo;\ncontract M2 xml "M" ns n element M { a: A2 [optional]; }\n'
        _, source = generate("import Mid;\nregister { type M2; type A2; }",
                             imports=[("Cargo", CARGO), ("Mid", mid)])
        self.assertIn("rem.RegisterXSClass(::Mid::typeinfo::M2,", source)
        self.assertIn("rem.RegisterXSClass(::Cargo::typeinfo::A2,", source)

    def test_faults(self):
        for label, texts, message in self.CASES:
            with self.subTest(label):
                with self.assertRaises(soapgen.DataError) as ctx:
                    generate(*texts)
                self.assertEqual(str(ctx.exception), message)

    def test_root_the_build_does_not_supply(self):
        with self.assertRaises(soapgen.DataError) as ctx:
            generate(HEAD + "root S;\ncontract A ns n {}", roots={"R": ROOT})
        self.assertEqual(str(ctx.exception), "part1.binding:2: root 'S' has no value from the build")

    def test_root_values_come_from_the_build(self):
        _, source = generate(HEAD + "contract A ns n {}\nregister { type A; }",
                             roots={"R": "urn:other/", "Unused": "x"})
        self.assertIn('const std::string ns_n = std::string("urn:other/") + "x";', source)
        self.assertNotIn("http", source)

    def test_paired_contracts_need_no_registration(self):
        _, source = generate("pairing elements;\n" + HEAD + 'contract A2 xml "A" ns n element A {}')
        self.assertIn("void Register(", source)

    def test_same_xml_name_and_namespace_is_allowed(self):
        header, source = generate(
            HEAD + 'array ArrayOfA2 xml "ArrayOfA" ns n of A;\narray ArrayOfA ns n of A;\n'
                   'contract A ns n {}\nregister { type ArrayOfA2; type ArrayOfA; }')
        self.assertIn('rem.RegisterXSInfo(typeinfo::ArrayOfA2, ns_n, "ArrayOfA2", "ArrayOfA");',
                      source)
        self.assertIn('rem.RegisterXSInfo(typeinfo::ArrayOfA, ns_n, "ArrayOfA", "");', source)

    def test_transport_port_methods(self):
        _, source = generate(
            HEAD + 'namespace m = R + "Message";\nnamespace z = R + "2004/07/Servico";\n'
            'contract C2 xml "C" ns n element C {}\n'
            'array ArrayOfC ns n of C2;\narray ArrayOfint ns n of int;\n'
            'array StreamBody ns m of unsignedByte;\nenum E ns n { "A" }\n'
            'port P guid "{00000000-0000-0000-0000-000000000000}" {\n'
            '  op Tudo(c: C2, a: ArrayOfC, i: ArrayOfint, e: E, s: string, n: int [nillable],\n'
            '          k: int, b: boolean, d: dateTime [nillable]): C2;\n'
            '  op Arquivo(stream: StreamBody): C2;\n  op Nada(): C2;\n}\n'
            'register { interface P ns R encoding "utf-8"; methods P result ns z; }')
        body = source[source.index("void Register("):source.index("constinit soap::TBindingGuard")]
        calls = [line.strip() for line in body.splitlines() if line.startswith("  inv.")]

        def param(op, name, attrs, options):
            return 'inv.RegisterParamInfo(typeinfo::P, "%s", "%s", "", %s, %d);' % (
                op, name, attrs, options)

        def method(op):
            return ('inv.RegisterMethodInfo(typeinfo::P, "%s", "", soap::AttributeList('
                    '{{"ReturnName", "%sResult"}}), 5);' % (op, op))

        def result(op):
            return param(op, op + "Result", 'soap::AttributeList({{"Namespace", ns_z}})', 4)

        self.assertEqual(calls, [
            'inv.RegisterInterface(typeinfo::P, std::string("%s"), "utf-8", "", "");' % ROOT,
            method("Tudo"),
            param("Tudo", "c", 'soap::AttributeList({{"Namespace", ns_n}})', 4),
            param("Tudo", "a",
                  'soap::AttributeList({{"Namespace", ns_n}, {"ArrayItemName", "C"}})', 4),
            param("Tudo", "i",
                  'soap::AttributeList({{"Namespace", ns_n}, {"ArrayItemName", "int"}})', 4),
            param("Tudo", "e", 'soap::AttributeList({{"Namespace", ns_n}})', 0),
            param("Tudo", "s", '""', 4),
            param("Tudo", "n", '""', 4),
            param("Tudo", "d", '""', 4),
            result("Tudo"),
            method("Arquivo"),
            param("Arquivo", "stream", 'soap::AttributeList({{"Namespace", ns_m}})', 0),
            result("Arquivo"),
            method("Nada"),
            result("Nada"),
        ])

    def test_command_line_fails_the_build(self):
        with tempfile.TemporaryDirectory() as tmp:
            bad = os.path.join(tmp, "bad.binding")
            with open(bad, "w", encoding="utf-8") as f:
                f.write("contract A ns nowhere {}")
            run = subprocess.run([sys.executable, soapgen.__file__, "--unit", "U", "--out", tmp,
                                  bad], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertEqual(run.stderr,
                             "soapgen: error: bad.binding:1: unknown namespace 'nowhere'\n")
            self.assertFalse(os.path.exists(os.path.join(tmp, "U.h")))

    def test_command_line_roots(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = os.path.join(tmp, "r.binding")
            with open(data, "w", encoding="utf-8") as f:
                f.write(HEAD + "contract A ns n {}")
            for roots, status, err in [
                    (["--root", "R=" + ROOT], 0, ""),
                    ([], 1, "soapgen: error: r.binding:1: root 'R' has no value from the build\n"),
                    (["--root", "R"], 1, "soapgen: error: 'R' is not a root given as NAME=VALUE\n"),
                    (["--root", "R=a", "--root", "R=b"], 1,
                     "soapgen: error: root 'R' given twice\n")]:
                with self.subTest(roots):
                    run = subprocess.run([sys.executable, soapgen.__file__, "--unit", "U",
                                          "--out", tmp] + roots + [data],
                                         capture_output=True, text=True)
                    self.assertEqual((run.returncode, run.stderr), (status, err))


if __name__ == "__main__":
    unittest.main()
