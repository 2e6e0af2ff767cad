-- The desk program's archive (dati/archivio.db), as the installation creates it.
-- The program itself never creates a table or changes a structure.
--
-- Conventions:
--  * text columns are TEXT (so "0012" keeps its zeros); the widths in the comments
--    are what the windows and files use, they are not enforced here;
--  * dates are TEXT yyyy-mm-dd, an empty date is NULL;
--  * keys are INTEGER PRIMARY KEY AUTOINCREMENT: the database assigns them and
--    never gives a removed key to a new row;
--  * a detail table is linked to its master by a column of the same name and an
--    index idx_md_<table> that leads with it;
--  * the values a new row starts with are column defaults.

-- Municipality register (read only), shown by name.
CREATE TABLE COMUNI (
  CODICE TEXT,                                -- 4, cadastral (Belfiore) code
  NOME TEXT,                                  -- 50
  PROV TEXT,                                  -- 2
  CAP TEXT,                                   -- 5
  ID INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX xnome ON COMUNI (NOME);
CREATE INDEX idx_COMUNI_CODICE ON COMUNI (CODICE);

-- One row per imported supply.
CREATE TABLE PACCHETTI (
  ID_PACCHETTO INTEGER PRIMARY KEY AUTOINCREMENT,
  STUN TEXT,                                  -- 11
  ANNO INTEGER,
  MESE INTEGER,
  PATH TEXT,                                  -- the supply's folder, full path
  DOC_PERIODO_RIF TEXT,                       -- 7
  DOC_CODICE_AMM TEXT,                        -- 4
  DOC_DENOMINAZIONE TEXT,                     -- 50
  DOC_DATA_ESTRAZIONE TEXT CHECK (DOC_DATA_ESTRAZIONE IS NULL OR DOC_DATA_ESTRAZIONE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  DOC_NUMDOCUMENTI INTEGER,
  DC_CODICE_AMM TEXT,
  DC_DATA_ESTRAZIONE TEXT CHECK (DC_DATA_ESTRAZIONE IS NULL OR DC_DATA_ESTRAZIONE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  DC_NUMUIU INTEGER,
  PL_CODICE_AMM TEXT,
  PL_DATA_ESTRAZIONE TEXT CHECK (PL_DATA_ESTRAZIONE IS NULL OR PL_DATA_ESTRAZIONE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  PL_NUMUIU_DM INTEGER,
  PL_NUMUIU_SC INTEGER,
  PL_NUMREC_DM INTEGER,
  PL_NUMREC_SC INTEGER,
  PL_NUMFILE_PL INTEGER
);
CREATE INDEX idx_PACCHETTI_STUN ON PACCHETTI (STUN);

-- One row per document of a supply.
CREATE TABLE ORVEL (
  ID_ORVEL INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_PACCHETTO INTEGER,
  PROTOCOLLO TEXT,                            -- 9, as the document list gives it
  DESCRIZIONE TEXT,
  PATH TEXT,                                  -- the document's data file, full path
  DA_INVIARE TEXT DEFAULT 'N',                -- 1, S/N
  FLAG TEXT DEFAULT 'N',                      -- 1
  ESITOCONTROLLO TEXT,                        -- 2, DC/DI/AI or empty
  TIPOCOERENZA TEXT,                          -- 1, C/D
  DATA_INVIO TEXT CHECK (DATA_INVIO IS NULL OR DATA_INVIO GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')
);
CREATE INDEX idx_md_ORVEL ON ORVEL (ID_PACCHETTO, PROTOCOLLO);
CREATE INDEX idx_ORVEL_PROTOCOLLO ON ORVEL (PROTOCOLLO);

-- Units of a supply (census data).
CREATE TABLE UIU (
  ID_UIU INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_PACCHETTO INTEGER,
  COD_AMM TEXT,
  SEZIONE_AMM TEXT,                           -- 1
  ID_IMMOBILE INTEGER,
  PROTOCOLLO TEXT,                            -- 9
  DATA_REG TEXT CHECK (DATA_REG IS NULL OR DATA_REG GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  ZONA TEXT,
  CATEGORIA TEXT,
  CLASSE TEXT,
  CONSISTENZA REAL,
  SUPERFICIE INTEGER,
  RENDITA REAL,
  PART_SPECIALE TEXT,
  LOTTO TEXT,
  EDIFICIO TEXT,
  SCALA TEXT,
  INT1 TEXT,
  INT2 TEXT,
  PIANO1 TEXT,
  PIANO2 TEXT,
  PIANO3 TEXT,
  PIANO4 TEXT,
  SEZIONE TEXT,                               -- 3
  FOGLIO TEXT,                                -- 4
  NUMERO TEXT,                                -- 5
  DENOMINATORE TEXT,                          -- 4
  SUBALTERNO TEXT,                            -- 4
  EDIFICIALITA TEXT,                          -- 1
  FLAG_GRAFFATI TEXT,                         -- 1, S/N
  TOPONIMO TEXT,
  INDIRIZZO TEXT,
  CIV1 TEXT,
  CIV2 TEXT,
  CIV3 TEXT,
  FLAG_ULT_IND TEXT                           -- 1, S/N
);
-- The link index also gives the units list its order; the unit index the search
-- results theirs; the reference index serves the search by sheet and parcel.
CREATE INDEX idx_md_UIU ON UIU (ID_PACCHETTO, ID_IMMOBILE);
CREATE INDEX idx_UIU_unit ON UIU (PROTOCOLLO, ID_IMMOBILE);
CREATE INDEX idx_UIU_reference ON UIU (FOGLIO, NUMERO, SUBALTERNO);

-- Room polygons of the units of a supply (metric data).
CREATE TABLE DM (
  ID_DM INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_PACCHETTO INTEGER,
  COD_AMM TEXT,
  SEZIONE_AMM TEXT,
  ID_IMMOBILE INTEGER,
  PROTOCOLLO TEXT,
  DATA_REG TEXT CHECK (DATA_REG IS NULL OR DATA_REG GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  PROG_POLIGONO INTEGER,
  SUPERFICIE INTEGER,
  AMBIENTE TEXT,
  ALTEZZA INTEGER,
  ALTEZZA_MAX INTEGER
);
CREATE INDEX idx_md_DM ON DM (ID_PACCHETTO);
CREATE INDEX idx_DM_unit ON DM (PROTOCOLLO, ID_IMMOBILE);

-- Floor-plan sheets of the units of a supply.
CREATE TABLE SC (
  ID_SC INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_PACCHETTO INTEGER,
  CODICE_AMM TEXT,
  SEZIONE_AMM TEXT,
  ID_IMMOBILE INTEGER,
  PROTOCOLLO TEXT,
  DATA_REG TEXT CHECK (DATA_REG IS NULL OR DATA_REG GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  NOME_FILE_PLAN TEXT,                        -- plan file name without extension
  NUM_SCHEDA INTEGER,                         -- gives the plan file's 3-digit extension
  FORMATO TEXT,
  SCALA INTEGER
);
CREATE INDEX idx_md_SC ON SC (ID_PACCHETTO);
CREATE INDEX idx_SC_unit ON SC (PROTOCOLLO, ID_IMMOBILE);

-- Incoherences found on buildings, per document.
CREATE TABLE ESITOFAB (
  ID_ESITOFAB INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_ORVEL INTEGER,
  SEZIONE_AMM TEXT,                           -- 1
  SEZIONE TEXT,                               -- 3
  FOGLIO TEXT,                                -- 4
  NUMERO TEXT,                                -- 5
  DENOMINATORE TEXT,                          -- 4
  SUBALTERNO TEXT,                            -- 4
  EDIFICIALITA TEXT,                          -- 1
  SOPRALLUOGO TEXT DEFAULT 'N',               -- 1, S/N
  ULTIMAZ_LAVORI TEXT CHECK (ULTIMAZ_LAVORI IS NULL OR ULTIMAZ_LAVORI GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  ALLEGATO BLOB,
  TIPO_ALLEGATO TEXT                          -- 3, DOC/PDF or empty
);
CREATE INDEX idx_md_ESITOFAB ON ESITOFAB (ID_ORVEL);

-- Incoherences found on units, per document.
CREATE TABLE ESITOUIU (
  ID_ESITOUIU INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_ORVEL INTEGER,
  SEZIONE_AMM TEXT,                           -- 1
  SEZIONE TEXT,                               -- 3
  FOGLIO TEXT,                                -- 4
  NUMERO TEXT,                                -- 5
  DENOMINATORE TEXT,                          -- 4
  SUBALTERNO TEXT,                            -- 4
  EDIFICIALITA TEXT,                          -- 1
  FLAG_CONSISTENZA TEXT DEFAULT 'N',          -- 1, S/N
  FLAG_DESTINAZIONE TEXT DEFAULT 'N',         -- 1, S/N
  FLAG_CLASSAMENTO TEXT DEFAULT 'N',          -- 1, S/N
  FLAG_PLANIMETRIA TEXT DEFAULT 'N',          -- 1, S/N
  FLAG_ULUIMAZIONALAV TEXT,                   -- 1, kept as it is spelled; unused
  ALLEGATO BLOB,
  TIPO_ALLEGATO TEXT,                         -- 3, DOC/PDF or empty
  ULTIMAZ_LAVORI TEXT CHECK (ULTIMAZ_LAVORI IS NULL OR ULTIMAZ_LAVORI GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  SOPRALLUOGO TEXT DEFAULT 'N'                -- 1, S/N
);
CREATE INDEX idx_md_ESITOUIU ON ESITOUIU (ID_ORVEL);

-- Transmissions: one row per response file.
CREATE TABLE TRASM (
  ID_TRASM INTEGER PRIMARY KEY AUTOINCREMENT,
  DATA TEXT CHECK (DATA IS NULL OR DATA GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  DESCRIZIONE TEXT,
  SERIALE INTEGER,
  ZIPFILE TEXT                                -- full path of the last zip written
);
CREATE INDEX idx_TRASM_DATA ON TRASM (DATA);

-- The documents of one transmission.
CREATE TABLE TRASM_DETAIL (
  ID_TRASM_DETAIL INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_TRASM INTEGER,
  ID_ORVEL INTEGER,
  PROTOCOLLO TEXT,                            -- 9
  PERIODO TEXT
);
CREATE INDEX idx_md_TRASM_DETAIL ON TRASM_DETAIL (ID_TRASM);

-- Rural buildings: parcels.
CREATE TABLE TER (
  ID_TER INTEGER PRIMARY KEY AUTOINCREMENT,
  NOME_FILE TEXT,                             -- the file's name without extension
  COD_TER INTEGER,
  TIPO_TER TEXT,
  PROGRESSIVO INTEGER,
  TR INTEGER,
  FOGLIO INTEGER,
  NUMERO TEXT,
  DENOMINATORE INTEGER,
  SUBALTERNO TEXT,
  EDIFICIALITA TEXT,
  CLASSE TEXT,
  ETTARI INTEGER,
  ARE INTEGER,
  CENTIARE INTEGER
);
CREATE INDEX idx_TER_NOME_FILE ON TER (NOME_FILE);
CREATE INDEX idx_TER_COD_TER ON TER (COD_TER);

-- Rural buildings: rights of subjects on parcels.
CREATE TABLE TIT (
  ID_TIT INTEGER PRIMARY KEY AUTOINCREMENT,
  NOME_FILE TEXT,
  COD_SOG INTEGER,
  TIPO_SOG TEXT,
  COD_TER INTEGER,
  TIPO_TER TEXT,
  COD_DIRITTO TEXT,
  DIRITTO TEXT,
  TITOLO_NC TEXT,
  QUOTA_NUM INTEGER,
  QUOTA_DEN INTEGER,
  REGIME TEXT,
  SOGG_RIF INTEGER
);
CREATE INDEX idx_TIT_NOME_FILE ON TIT (NOME_FILE);
CREATE INDEX idx_TIT_COD_SOG ON TIT (COD_SOG);

-- Rural buildings: subjects.
CREATE TABLE SOG (
  ID_SOG INTEGER PRIMARY KEY AUTOINCREMENT,
  NOME_FILE TEXT,
  COD_SOG INTEGER,
  TIPO_SOG TEXT,
  DENOMINAZIONE TEXT,
  SESSO TEXT,
  NATOIL TEXT CHECK (NATOIL IS NULL OR NATOIL GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  LUOGONASC TEXT,
  CF TEXT,
  SUPPL TEXT
);
CREATE INDEX idx_SOG_NOME_FILE ON SOG (NOME_FILE);
