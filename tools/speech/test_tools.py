#!/usr/bin/env python3
"""Tests of the content tools: the voice-line table and its checks, pronunciation fixes,
speaker parts, the speech cache, the audiobook texts and the synthesiser's loops.

    python3 tools/speech/test_tools.py
"""

import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tools", "sfx"))
import synth   # noqa: E402
import table   # noqa: E402
import voices  # noqa: E402


def load_audiobook():
    spec = importlib.util.spec_from_file_location("audiobook_generate", os.path.join(REPO, "tools", "audiobook", "generate.py"))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


def rows_of(*specs):
    return [table.Row(n + 1, *(list(s) + [None] * (4 - len(s)))) for n, s in enumerate(specs)]


class TableTest(unittest.TestCase):
    def test_well_formed_rows_pass(self):
        rows = rows_of(("lap01_y", "y", "Los!"), ("lap01_i", "i", "Auf geht's."),
                       ("y_misc_newStar", "y", "Ein Stern!"),
                       ("tutorial_00_welcome_yi", "yi", "Hallo! Hallo du!", "Y: Hallo! | I: Hallo du!"),
                       ("app_name_nr02_yi", "yi", "Lumo!"))
        self.assertEqual(table.check(rows), [])

    def test_each_fault_is_named(self):
        cases = [
            ((("a_y", "y", "Eins"), ("a_y", "y", "Zwei")), "duplicate clip name"),
            ((("a_x", "x", "Eins"),), "not one of y, i, yi"),
            ((("lap01_y", "i", "Eins"),), "the clip name says 'y'"),
            ((("misc_newStar", "y", "Eins"),), "carries no speaker key"),
            ((("a_y", "y", " "),), "empty text"),
            ((("a_y", "y", "Hallo"), ("a_i", "i", "hallo")), "same text as line 1"),
            ((("a_y", "y", "Hallo", "Y: Hallo"),), "belong to 'yi' lines"),
            ((("a_yi", "yi", "Hallo du", "Y: Hallo | du"),), "tags every part"),
            ((("a_yi", "yi", "Hallo du", "Y: Hallo | I: ihr"),), "caption must be the tagged parts"),
        ]
        for specs, expected in cases:
            with self.subTest(expected=expected):
                errors = table.check(rows_of(*specs))
                self.assertTrue(any(expected in e for e in errors), errors)

    def test_key_is_read_from_either_end(self):
        for clip, key in [("welcome_01_map_nr02_yi", "yi"), ("welcome_01_map_nr02_i", "i"),
                          ("yi_tutorial_01_welcome_map", "yi"), ("i_tutorial_06_bridge", "i"),
                          ("tasks_audiobook_nr01_i", "i"), ("misc_newStar", None), ("button", None)]:
            with self.subTest(clip=clip):
                self.assertEqual(table.key_of_clip(clip), key)

    def test_game_table_is_valid(self):
        rows, errors = table.parse_all(REPO)
        self.assertEqual(errors, [])
        names = {r.clip for r in rows}
        # The welcome greeting and the app-name lines are played before anything else.
        for clip in ("tutorial_00_welcome_yi", "app_name_nr01_y", "app_name_nr02_yi", "app_name_nr02_i"):
            self.assertIn(clip, names)


class SpokenFormTest(unittest.TestCase):
    def test_lexicon_replaces_whole_words_only(self):
        lex = {"Etappe": "E", "Etappen": "EN", "Geländereiten": "G"}
        self.assertEqual(voices.apply_lexicon("Etappen, eine Etappe, Etappenziel", lex), "EN, eine E, Etappenziel")
        self.assertEqual(voices.apply_lexicon("Geländereiten-Turnier", lex), "G-Turnier")
        self.assertEqual(voices.apply_lexicon("Ski-Etappe", lex), "Ski-Etappe")

    def test_game_lexicon_reads(self):
        lex = voices.load_lexicon(os.path.join(REPO, "assets", "voice", "pronunciation.tsv"))
        self.assertIn("Geländereiten", lex)

    def test_speaker_parts(self):
        self.assertEqual(voices.split_speakers("Y: Hallo! | I: Hi. | YI: Los!", "yi"),
                         [("y", "Hallo!"), ("i", "Hi."), ("yi", "Los!")])
        self.assertEqual(voices.split_speakers("Einfach so.", "i"), [("i", "Einfach so.")])


@unittest.skipUnless(shutil.which("espeak-ng") and shutil.which("sox"), "needs espeak-ng and sox")
class SpeechCacheTest(unittest.TestCase):
    def run_generator(self, src, out):
        proc = subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--src", src, "--out", out, "--jobs", "2"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
        m = re.search(r"(\d+) spoken, (\d+) cached", proc.stdout.decode())
        return int(m.group(1)), int(m.group(2))

    def test_only_changed_rows_are_spoken_again(self):
        tmp = tempfile.mkdtemp()
        try:
            src, out = os.path.join(tmp, "src"), os.path.join(tmp, "out")
            os.makedirs(os.path.join(src, "assets", "voice"))
            path = os.path.join(src, "assets", "voice", "lines.tsv")

            def write(rows):
                with open(path, "w", encoding="utf-8") as f:
                    f.write("# test\n" + "".join("\t".join(r) + "\n" for r in rows))

            write([("a_y", "y", "Hallo!"), ("a_i", "i", "Guten Tag."), ("b_yi", "yi", "Los!")])
            self.assertEqual(self.run_generator(src, out), (3, 0))
            wav = os.path.join(out, "Audio", "Speech", "a_y.wav")
            self.assertTrue(os.path.exists(wav))
            samples, rate = voices.read_samples(wav)
            self.assertEqual(rate, 22050)
            self.assertAlmostEqual(voices.active_level_db(samples, rate), voices.TARGET_LEVEL_DB, delta=1.0)
            self.assertLessEqual(voices.peak_db(samples), voices.PEAK_LIMIT_DB + 0.05)

            self.assertEqual(self.run_generator(src, out), (0, 3))
            write([("a_y", "y", "Hallo!"), ("a_i", "i", "Guten Abend.")])
            self.assertEqual(self.run_generator(src, out), (1, 1))
            self.assertFalse(os.path.exists(os.path.join(out, "Audio", "Speech", "b_yi.wav")))
            with open(os.path.join(out, "Data", "voice_lines.tsv"), encoding="utf-8") as f:
                self.assertIn("Guten Abend.", f.read())
        finally:
            shutil.rmtree(tmp)


class AudiobookTextTest(unittest.TestCase):
    def test_chapters_have_the_saved_titles_and_a_fitting_length(self):
        ab = load_audiobook()
        chapters, errors = ab.load_chapters(REPO)
        self.assertEqual(errors, [])
        self.assertEqual(len(chapters), 14)
        for ch in chapters:
            with self.subTest(chapter=ch.index):
                self.assertTrue(300 <= ch.words() <= 520, ch.words())
                self.assertEqual({k for k, _ in ch.paragraphs} & {"y", "i"}, {"y", "i"})

    def test_markup_faults(self):
        ab = load_audiobook()
        tmp = tempfile.mkdtemp()
        try:
            path = os.path.join(tmp, "c.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("title: Der erste Ausritt\n\nEs war einmal.\n\nyola: Hallo!\n\nIlvy: Hallo,\nwie geht's?\n")
            ch, errors = ab.parse_chapter(path, 1)
            self.assertTrue(any("'yola'" in e for e in errors), errors)
            self.assertEqual(ch.paragraphs[-1], ("i", "Hallo, wie geht's?"))
            _, errors = ab.parse_chapter(path, 2)
            self.assertTrue(any("the save data says" in e for e in errors), errors)
        finally:
            shutil.rmtree(tmp)


class SynthTest(unittest.TestCase):
    HIT = {"wave": "sine", "freq": 200, "env": [[0, 1], [0.3, 0]]}

    def test_loop_wraps_its_tail_to_the_start(self):
        rate = 8000
        looped = synth.render({"length": 0.5, "loop": True, "layers": [dict(self.HIT, at=0.4)]}, rate, 1)
        plain = synth.render({"length": 0.5, "layers": [dict(self.HIT, at=0.4)]}, rate, 1)
        start = int(0.1 * rate)
        self.assertGreater(max(abs(v) for v in looped[:start]), 0.1)
        self.assertLess(max(abs(v) for v in plain[:start]), 0.01)

    def test_same_seed_same_sound_and_peak_on_target(self):
        recipe = {"length": 0.2, "peak": -6, "layers": [{"wave": "noise", "env": [[0, 1], [0.2, 0]]}]}
        a = synth.render(recipe, 8000, 5)
        self.assertEqual(a, synth.render(recipe, 8000, 5))
        self.assertNotEqual(a, synth.render(recipe, 8000, 6))
        self.assertAlmostEqual(max(abs(v) for v in a), 10 ** (-6 / 20.0), places=6)


if __name__ == "__main__":
    unittest.main()
