"""Start-up as the user sees it: the console text, the window and its first picture."""

import harness


class StartUpTest(harness.ViewerTestCase):

    def test_console_text_is_announcement_parameters_then_key_summary(self):
        # Printed and flushed before the first frame, so it is complete by now.
        self.viewer.waitForOutputLines(harness.STARTUP_STDOUT.count("\n"))
        self.assertEqual(self.viewer.stdout(), harness.STARTUP_STDOUT)

    def test_window_is_400_by_400(self):
        self.assertEqual(self.viewer.geometry(), (400, 400))
        self.assertEqual((self.first.width, self.first.height), (400, 400))

    def test_first_picture_shows_lit_terrain_in_sea_and_land_colours(self):
        picture = self.first
        self.assertGreater(picture.fraction(harness.notBlack), 0.2)
        terrain = picture.count(lambda p: harness.isGreenish(p) or harness.isBluish(p))
        self.assertGreater(terrain / picture.count(harness.notBlack), 0.98,
                           "the picture holds colours that are neither sea nor land")
        # The landscape is random and may be mostly sea, but some land shows.
        self.assertGreater(picture.fraction(harness.isGreenish), 0.001, "no land in sight")
        # Lighting shades the smooth surface: many tones, not two flat colours.
        self.assertGreater(len(picture.colours()), 30)

    def test_first_picture_is_the_players_slanted_view_not_the_plan_view(self):
        # From above, the terrain is a square well inside the window; from the
        # player's corner, the near sides of the sea run out of the window left and right.
        edges = [(x, y) for x in (0, 399) for y in range(0, 400, 4)]
        touching = sum(1 for x, y in edges if harness.notBlack(self.first.pixel(x, y)))
        self.assertGreater(touching, 0, "the terrain does not reach the window's sides")


if __name__ == "__main__":
    harness.main()
