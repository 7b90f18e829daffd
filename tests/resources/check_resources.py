#!/usr/bin/python3
"""Checks the resources Windows reads from a built Orvex.exe: the manifest, the version block
and the icon group, and that the file is a statically linked GUI program for its machine.
With --stripped-from, the file is the copy a release ships, made from the built one: it has no
symbol table, and its time stamp and the sections the loader maps are the built one's.

Usage: check_resources.py --machine x86|x64 [--stripped-from path/to/built/Orvex.exe]
                          path/to/Orvex.exe
"""
import argparse
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ASM_V1 = '{urn:schemas-microsoft-com:asm.v1}'
ASM_V3 = '{urn:schemas-microsoft-com:asm.v3}'
WS_2005 = '{http://schemas.microsoft.com/SMI/2005/WindowsSettings}'
WS_2016 = '{http://schemas.microsoft.com/SMI/2016/WindowsSettings}'
COMPAT = '{urn:schemas-microsoft-com:compatibility.v1}'

# The published identifiers of Windows Vista, 7, 8, 8.1 and 10, in that order.
SUPPORTED_OS = [
    '{e2011457-1546-43c5-a5fe-008deee3d3f0}',
    '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}',
    '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}',
    '{1f676c76-80e1-4239-95bb-83d0f6d0da78}',
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}',
]
MACHINES = {'x86': pefile.MACHINE_TYPE['IMAGE_FILE_MACHINE_I386'],
            'x64': pefile.MACHINE_TYPE['IMAGE_FILE_MACHINE_AMD64']}
ICON_SIZES = [256, 128, 64, 48, 32, 16]

EXE = None
MACHINE = None
BUILT = None  # the file EXE was stripped from, with --stripped-from


def resources(pe, type_id):
    """{name or id: [(language, bytes), ...]} for one resource type."""
    found = {}
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != type_id:
            continue
        for named in entry.directory.entries:
            key = str(named.name) if named.name is not None else named.id
            for lang in named.directory.entries:
                data = lang.data.struct
                found.setdefault(key, []).append(
                    (lang.id, pe.get_data(data.OffsetToData, data.Size)))
    return found


def local(tag):
    return tag.split('}')[-1]


class OrvexExe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)

    # --- the file -------------------------------------------------------------------------------

    def test_gui_program_for_its_machine_needing_no_mingw_dll(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, MACHINES[MACHINE])
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE['IMAGE_SUBSYSTEM_WINDOWS_GUI'])
        imported = {i.dll.decode().lower() for i in self.pe.DIRECTORY_ENTRY_IMPORT}
        for dll in imported:
            with self.subTest(dll=dll):
                self.assertFalse(re.match(r'lib(stdc\+\+|gcc|winpthread)', dll),
                                 f'{dll} would have to travel with the program')

    def test_symbol_table_kept_in_the_build_only(self):
        if BUILT is None:
            self.assertGreater(self.pe.FILE_HEADER.NumberOfSymbols, 0,
                               'the built program keeps its symbols')
            return
        # A table of long section names (.eh_frame on i686) may stay, without symbols.
        self.assertEqual(self.pe.FILE_HEADER.NumberOfSymbols, 0, 'no symbols')
        built = pefile.PE(BUILT)

        def sections(pe):  # by address: size and the bytes' digest
            return {s.VirtualAddress: (s.Misc_VirtualSize, s.get_hash_sha256())
                    for s in pe.sections}
        kept, all_built = sections(self.pe), sections(built)
        for address, section in kept.items():
            with self.subTest(section=hex(address)):
                self.assertEqual(section, all_built.get(address), 'the built one\'s bytes')
        # What went is debugging information only, which the loader never maps.
        for section in built.sections:
            if section.VirtualAddress not in kept:
                with self.subTest(dropped=section.Name):
                    self.assertTrue(section.Characteristics & 0x02000000, 'discardable')
                    self.assertFalse(section.Characteristics & 0x20000000, 'no code')
        self.assertEqual(self.pe.OPTIONAL_HEADER.AddressOfEntryPoint,
                         built.OPTIONAL_HEADER.AddressOfEntryPoint)
        # The same bytes from the same build, whenever it is made.
        self.assertEqual(self.pe.FILE_HEADER.TimeDateStamp, built.FILE_HEADER.TimeDateStamp,
                         'the built program\'s time stamp (none)')

    # --- the manifest ---------------------------------------------------------------------------

    def manifest(self):
        found = resources(self.pe, RT_MANIFEST)
        self.assertEqual(list(found), [1], 'one manifest, id 1')
        self.assertEqual(len(found[1]), 1)
        return found[1][0][1]

    def test_manifest_is_utf8_standalone_version_1_without_identity(self):
        raw = self.manifest()
        self.assertFalse(raw.startswith(b'\xef\xbb\xbf'), 'no byte order mark')
        declaration = raw.split(b'?>', 1)[0] + b'?>'
        self.assertRegex(declaration.decode('ascii'),
                         r'^<\?xml version="1.0" encoding="UTF-8" standalone="yes"\?>$')
        raw.decode('utf-8')
        root = ET.fromstring(raw)
        self.assertEqual(root.tag, ASM_V1 + 'assembly')
        self.assertEqual(root.get('manifestVersion'), '1.0')
        self.assertIsNone(root.find(ASM_V1 + 'assemblyIdentity'), 'no identity of its own')

    def test_manifest_sections_in_order_with_their_values(self):
        root = ET.fromstring(self.manifest())
        sections = list(root)
        self.assertEqual([local(s.tag) for s in sections],
                         ['application', 'application', 'dependency', 'trustInfo',
                          'compatibility'])

        def only(parent, path):
            found = parent.findall(path)
            self.assertEqual(len(found), 1, path)
            return found[0]

        def children(element):
            return [local(c.tag) for c in element]

        # Per-monitor DPI awareness, in the 2005 and then the 2016 namespace.
        settings = only(sections[0], ASM_V3 + 'windowsSettings')
        self.assertEqual(children(settings), ['dpiAware'])
        self.assertEqual(only(settings, WS_2005 + 'dpiAware').text, 'true/pm')
        settings = only(sections[1], ASM_V3 + 'windowsSettings')
        self.assertEqual(children(settings), ['dpiAwareness'])
        self.assertEqual(only(settings, WS_2016 + 'dpiAwareness').text, 'PerMonitorV2')

        # Version 6 common controls.
        identity = only(sections[2], f'{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity')
        self.assertEqual(dict(identity.attrib), {
            'type': 'win32', 'name': 'Microsoft.Windows.Common-Controls',
            'version': '6.0.0.0', 'processorArchitecture': '*', 'language': '*',
            'publicKeyToken': '6595b64144ccf1df'})

        # Runs as the user who starts it.
        level = only(sections[3], f'{ASM_V3}security/{ASM_V3}requestedPrivileges/'
                                  f'{ASM_V3}requestedExecutionLevel')
        self.assertEqual(dict(level.attrib), {'level': 'asInvoker', 'uiAccess': 'false'})

        # Vista to 10, in that order, and nothing else.
        application = only(sections[4], COMPAT + 'application')
        self.assertEqual(children(application), ['supportedOS'] * len(SUPPORTED_OS))
        self.assertEqual([os.get('Id') for os in application], SUPPORTED_OS)

    # --- the version block ----------------------------------------------------------------------

    def test_version_block_fixed_part(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        expected = {
            'FileVersionMS': 0x00010000, 'FileVersionLS': 0,
            'ProductVersionMS': 0x00010000, 'ProductVersionLS': 0,
            'FileFlagsMask': 0x3F, 'FileFlags': 0, 'FileOS': 0x4,
            'FileType': 0x1, 'FileSubtype': 0, 'FileDateMS': 0, 'FileDateLS': 0,
        }
        for field, value in expected.items():
            with self.subTest(field=field):
                self.assertEqual(getattr(fixed, field), value)

    def test_version_block_strings_and_translation(self):
        self.assertEqual(len(resources(self.pe, RT_VERSION)), 1, 'one version block')
        infos = self.pe.FileInfo[0]
        self.assertEqual([i.Key for i in infos], [b'StringFileInfo', b'VarFileInfo'])
        tables = infos[0].StringTable
        self.assertEqual([t.LangID for t in tables], [b'040904E4'])
        entries = [(k.decode(), v.decode()) for k, v in tables[0].entries.items()]
        self.assertEqual([k for k, _ in entries],
                         ['FileDescription', 'FileVersion', 'ProgramID', 'ProductName',
                          'ProductVersion'])
        values = dict(entries)
        self.assertEqual(values['FileDescription'], 'Orvex')
        self.assertEqual(values['FileVersion'], '1.0.0.0')
        self.assertRegex(values['ProgramID'], r'^[a-z][a-z0-9-]*(\.[a-z][a-z0-9-]*)+\.Orvex$')
        self.assertEqual(values['ProductName'], 'Orvex')
        self.assertEqual(values['ProductVersion'], '1.0.0.0')
        variables = infos[1].Var
        self.assertEqual(len(variables), 1)
        self.assertEqual(variables[0].entry, {b'Translation': '0x0409 0x04e4'})

    # --- the icon -------------------------------------------------------------------------------

    def test_icon_group_mainicon_has_six_32_bit_images(self):
        groups = resources(self.pe, RT_GROUP_ICON)
        self.assertIn('MAINICON', groups)
        group = groups['MAINICON'][0][1]
        reserved, kind, count = struct.unpack_from('<HHH', group)
        self.assertEqual((reserved, kind, count), (0, 1, len(ICON_SIZES)))
        icons = {key: blobs[0][1] for key, blobs in resources(self.pe, RT_ICON).items()}
        sizes = []
        for i in range(count):
            width, height, colours, _, planes, bits, size, icon_id = struct.unpack_from(
                '<BBBBHHIH', group, 6 + 14 * i)
            width, height = width or 256, height or 256
            sizes.append(width)
            with self.subTest(image=width):
                self.assertEqual(width, height)
                self.assertEqual((colours, planes, bits), (0, 1, 32))
                image = icons[icon_id]
                self.assertEqual(len(image), size)
                if image.startswith(b'\x89PNG\r\n\x1a\n'):
                    w, h, depth, colour = struct.unpack_from('>IIBB', image, 16)
                    self.assertEqual((w, h, depth, colour), (width, width, 8, 6), 'RGBA PNG')
                else:
                    _, w, h, _, bit_count = struct.unpack_from('<IiiHH', image)
                    self.assertEqual((w, h, bit_count), (width, 2 * width, 32), 'DIB')
        self.assertEqual(sizes, ICON_SIZES)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--machine', choices=sorted(MACHINES), required=True)
    parser.add_argument('--stripped-from')
    parser.add_argument('exe')
    args, rest = parser.parse_known_args()
    EXE, MACHINE, BUILT = args.exe, args.machine, args.stripped_from
    unittest.main(argv=[sys.argv[0], '-v'] + rest)
