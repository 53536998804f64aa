-- The register file: the trainee table and the operator table. The trainee table is written in
-- at build time from the trainee column table (data/TraineeColumns), in place of its marker line.
-- Text sizes count characters; an over-long value makes the statement fail.
-- Digests below are filled in from the build settings.
-- {trainee table}

CREATE TABLE "manager" (
  "编号" INTEGER PRIMARY KEY AUTOINCREMENT,
  "用户名" TEXT CHECK (length("用户名") <= 50),
  "密码" TEXT CHECK (length("密码") <= 50),
  "权限" INTEGER,
  "密码散列" TEXT CHECK (length("密码散列") <= 255),
  "错误次数" INTEGER,
  "锁定到期" INTEGER
);

INSERT INTO "manager" ("编号", "用户名", "密码", "权限") VALUES (24, 'admin', '@VANTEO_ADMIN_DIGEST@', 0);
INSERT INTO "manager" ("编号", "用户名", "密码", "权限") VALUES (26, '123', '@VANTEO_SECOND_DIGEST@', 0);
