// Where each served font file comes from: a face of a Debian font package, copied at build
// time (and converted from OpenType CFF to TrueType where the served name asks for .ttf),
// with that package's copyright file as the folder's LICENSE.txt.

export interface FontSource {
  /** The served file, relative to /fonts/. */
  file: string;
  /** The Debian package that ships the face (installed by scripts/setup.sh). */
  debianPackage: string;
  /** The face's path on the system. */
  source: string;
}

export interface FontFolder {
  folder: string;
  /** The face's own licence, as info.txt names it. */
  licence: string;
  /** The font's page, as info.txt names it. */
  homepage: string;
  files: FontSource[];
}

const F = "/usr/share/fonts";

export const fontFolders: FontFolder[] = [
  {
    folder: "eightgon-font",
    licence: "Artistic License",
    homepage: "http://wip3out.20m.com/downloads.htm",
    files: [{ file: "Eightgon-OGn6p.ttf", debianPackage: "fonts-f500", source: `${F}/truetype/f500/f500.ttf` }],
  },
  {
    folder: "excluded-font",
    licence: "GNU Lesser General Public License 2",
    homepage: "https://www.thibault.org/fonts/engadget/",
    files: [{ file: "Excluded-z8XrX.ttf", debianPackage: "fonts-engadget", source: `${F}/truetype/engadget/Engadget.ttf` }],
  },
  {
    folder: "groutpix-flow-slab-serif-font",
    licence: "Apache License 2.0",
    homepage: "https://fonts.google.com/specimen/Roboto+Slab",
    files: [{ file: "GroutpixFlowSlabSerif-rvdap.ttf", debianPackage: "fonts-roboto-slab", source: `${F}/opentype/roboto/slab/RobotoSlab-Regular.otf` }],
  },
  {
    folder: "hacked-font",
    licence: "The Unlicense",
    homepage: "http://sensi.org/~svo/glasstty/",
    files: [{ file: "Hacked-KerX.ttf", debianPackage: "fonts-glasstty", source: `${F}/truetype/glasstty/Glass_TTY_VT220.ttf` }],
  },
  {
    folder: "martius-font",
    licence: "SIL Open Font License 1.1",
    homepage: "https://www.glukfonts.pl/font.php?font=Okolaks",
    files: [{ file: "Martius-LV9L4.ttf", debianPackage: "fonts-okolaks", source: `${F}/truetype/okolaks/okolaksRegular.ttf` }],
  },
  {
    folder: "monument-valley-12-font",
    licence: "SIL Open Font License 1.1",
    homepage: "https://nationalparktypeface.com/",
    files: [{ file: "MonumentValley12-X55o.otf", debianPackage: "fonts-national-park", source: `${F}/opentype/national-park/NationalPark-Regular.otf` }],
  },
  {
    folder: "moonhouse-font",
    licence: "SIL Open Font License 1.1",
    homepage: "http://aajohan.deviantart.com/art/Comfortaa-font-105395949",
    files: [{ file: "Moonhouse-yE5M.ttf", debianPackage: "fonts-comfortaa", source: `${F}/truetype/comfortaa/Comfortaa-Regular.ttf` }],
  },
  {
    folder: "orbitronio-font",
    licence: "SIL Open Font License 1.1",
    homepage: "https://github.com/froyotam/ferrite-core",
    files: [{ file: "Orbitronio-OV4P.ttf", debianPackage: "fonts-ferrite-core", source: `${F}/opentype/ferrite-core/FerriteCoreDX-Regular.otf` }],
  },
  {
    folder: "pasti-font",
    licence: "SIL Open Font License 1.1",
    homepage: "https://github.com/alexeiva/jura",
    files: [{ file: "PastiRegular-mLXnm.otf", debianPackage: "fonts-jura", source: `${F}/opentype/jura/Jura-Regular.otf` }],
  },
  {
    folder: "stardate-81316-font",
    licence: "SIL Open Font License 1.1",
    homepage: "https://www.yanone.de/fonts/kaffeesatz/",
    files: [
      { file: "Stardate81316-aolE.ttf", debianPackage: "fonts-yanone-kaffeesatz", source: `${F}/opentype/yanone-kaffeesatz/YanoneKaffeesatz-Regular.otf` },
    ],
  },
  {
    folder: "timeburner-font",
    licence: "SIL Open Font License 1.1",
    homepage: "https://blogfonts.com/eurofurence.font",
    files: [{ file: "Timeburner-xJB8.ttf", debianPackage: "fonts-eurofurence", source: `${F}/truetype/eurofurence/eurof55.ttf` }],
  },
  {
    folder: "warriot-circle-font",
    licence: "SIL Open Font License 1.1",
    homepage: "https://github.com/jenskutilek/homecomputer-fonts",
    files: [{ file: "WarriotCircle-lxLz5.ttf", debianPackage: "fonts-sixtyfour", source: `${F}/truetype/sixtyfour/C-64-Regular.ttf` }],
  },
];

/** Every Debian package the served faces come from. */
export const fontPackages = [...new Set(fontFolders.flatMap((f) => f.files.map((s) => s.debianPackage)))].sort();
