-- The register file: the trainee table and the operator table.
-- Text sizes count characters; an over-long value makes the statement fail.
-- Digests below are filled in from the build settings.
CREATE TABLE "学员管理" (
  "编号" INTEGER PRIMARY KEY AUTOINCREMENT,
  "学员编号" TEXT CHECK (length("学员编号") <= 50),
  "姓名" TEXT CHECK (length("姓名") <= 50),
  "性别" TEXT CHECK (length("性别") <= 50),
  "车型" TEXT CHECK (length("车型") <= 50),
  "身份证号" TEXT CHECK (length("身份证号") <= 50),
  "初补考" TEXT CHECK (length("初补考") <= 50),
  "是否增驾" TEXT CHECK (length("是否增驾") <= 50),
  "联系电话" TEXT CHECK (length("联系电话") <= 50),
  "登记日期" TEXT CHECK (length("登记日期") <= 50),
  "交费日期" TEXT CHECK (length("交费日期") <= 50),
  "交费金额" TEXT CHECK (length("交费金额") <= 50),
  "住址" TEXT CHECK (length("住址") <= 50),
  "暂住证办理" TEXT CHECK (length("暂住证办理") <= 50),
  "暂住证编号" TEXT CHECK (length("暂住证编号") <= 50),
  "科目1预约时间" TEXT CHECK (length("科目1预约时间") <= 50),
  "科目1合格时间" TEXT CHECK (length("科目1合格时间") <= 50),
  "出证日期" TEXT CHECK (length("出证日期") <= 50),
  "桩考预约时间" TEXT CHECK (length("桩考预约时间") <= 50),
  "桩考合格时间" TEXT CHECK (length("桩考合格时间") <= 50),
  "教练员" TEXT CHECK (length("教练员") <= 50),
  "场地预约时间" TEXT CHECK (length("场地预约时间") <= 50),
  "场地合格时间" TEXT CHECK (length("场地合格时间") <= 50),
  "招生员" TEXT CHECK (length("招生员") <= 50),
  "路考预约时间" TEXT CHECK (length("路考预约时间") <= 50),
  "路考合格时间" TEXT CHECK (length("路考合格时间") <= 50),
  "学杂费" TEXT CHECK (length("学杂费") <= 50),
  "教练车牌" TEXT CHECK (length("教练车牌") <= 50),
  "准考证编号" TEXT CHECK (length("准考证编号") <= 50),
  "备注" TEXT CHECK (length("备注") <= 255)
);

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
